#!/usr/bin/env bash
# F2 in a running saver: the JPEG picture on the screen is written as the
# wallpaper BMP at its own size, the GNOME desktop is told through gsettings
# (a stand-in on PATH records its calls), the choice is recorded in the
# settings store, the note shows on the screen, and the saver keeps running:
# neither the press nor the release of F2 ends it. Another key does.
source "$(dirname "$0")/lib.sh"
: "${LS_PACK:?LS_PACK names lanternslide-pack}"
start_xvfb 640x480

convert -size 48x64 "xc:#d02030" -size 48x64 "xc:#2040d0" +append -quality 95 "$WORK/harbour.jpg"
"$LS_PACK" --engine "$LANTERNSLIDE" -o "$WORK/saver" \
  --set Seconds=60 --set Stretch=0 --string Effect= \
  --set ExitKeyboard=1 --set ExitMouseMove=0 --set ExitMouseButton=1 --set BackColor1=#000000 \
  --item "$WORK/harbour.jpg" || fail "lanternslide-pack failed"

mkdir "$WORK/bin"
cat >"$WORK/bin/gsettings" <<STUB
#!/bin/sh
echo "\$*" >>"$WORK/gsettings.log"
STUB
chmod +x "$WORK/bin/gsettings"

export XDG_DATA_HOME="$WORK/data"
WALL="$XDG_DATA_HOME/lanternslide/Screen Saver Wallpaper.bmp"
PATH="$WORK/bin:$PATH" XDG_CURRENT_DESKTOP=GNOME spawn "$WORK/saver" /s
saver=$!

# The picture, fitted to the screen: red on the left, blue on the right.
left_is_red() { [[ "$(pixel 160 240)" > B0 ]]; }
wait_for left_is_red || fail "the picture never showed ($(pixel 160 240))"
[ ! -e "$WALL" ] || fail "a wallpaper was written before F2"

xdotool key F2
wait_for test -s "$WORK/gsettings.log" || fail "the desktop was never told"
sleep 0.5   # the release of F2 has been handled by now
kill -0 "$saver" 2>/dev/null || fail "F2 ended the show"

uri="file://$(python3 -c 'import sys, urllib.parse; print(urllib.parse.quote(sys.argv[1]))' "$WALL")"
expected="set org.gnome.desktop.background picture-options 'centered'
set org.gnome.desktop.background picture-uri '$uri'
set org.gnome.desktop.background picture-uri-dark '$uri'"
[ "$(cat "$WORK/gsettings.log")" = "$expected" ] || fail "gsettings got: $(cat "$WORK/gsettings.log")"
size=$(python3 -c 'import struct, sys; d = open(sys.argv[1], "rb").read(26); print(d[:2].decode(), *struct.unpack("<ii", d[18:26]))' "$WALL")
[ "$size" = "BM 96 64" ] || fail "the wallpaper file is not a 96 x 64 BMP: $size"
grep -q '"desktop"' "$XDG_CONFIG_HOME/lanternslide/settings.json" ||
  fail "the choice was not recorded: $(cat "$XDG_CONFIG_HOME/lanternslide/settings.json" 2>&1)"
grep -q '"WallpaperStyle": *"0"' "$XDG_CONFIG_HOME/lanternslide/settings.json" || fail "WallpaperStyle not recorded"
[ -z "$(find "$XDG_RUNTIME_DIR" -name 'SSWIMG*')" ] || fail "the temporary picture was left behind"
# The note over the picture, until the next picture.
pixel_is 101 201 FFFFFF || fail "no note at (100, 200): $(pixel 101 201)"
[ -n "${LS_SCREENSHOTS:-}" ] && import -window root "$LS_SCREENSHOTS/saver-f2.png"

# F2 again writes the same file again; the show still runs.
before=$(md5sum <"$WALL")
xdotool key F2
six_calls() { [ "$(wc -l <"$WORK/gsettings.log")" -eq 6 ]; }
wait_for six_calls || fail "the second F2 did not reach the desktop"
[ "$(md5sum <"$WALL")" = "$before" ] || fail "the second F2 wrote a different file"
sleep 0.5
kill -0 "$saver" 2>/dev/null || fail "the second F2 ended the show"

xdotool key space
status=0
wait_exit "$saver" || status=$?
[ "$status" -eq 0 ] || fail "a key press: status $status"
echo PASS
