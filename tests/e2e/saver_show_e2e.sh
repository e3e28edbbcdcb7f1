#!/usr/bin/env bash
# A packed saver of three solid pictures (red, green, blue), shown in order one
# second each, stretched over the whole screen and copied without an effect:
# the screen centre runs red, green, blue, red. A 3-pixel mouse move leaves the
# show running; a key press ends it with status 0 and opens the exit link once
# through xdg-open (a stand-in on PATH records its arguments). Pictures alone
# load no media library, and with no session bus none is launched.
source "$(dirname "$0")/lib.sh"
: "${LS_PACK:?LS_PACK names lanternslide-pack}"
start_xvfb 640x480

for c in ff0000 00ff00 0000ff; do
  convert -size 64x48 "xc:#$c" "$WORK/$c.png"
done
"$LS_PACK" --engine "$LANTERNSLIDE" -o "$WORK/saver" \
  --set Seconds=1 --set DisplayOrder=0 --set Stretch=1 --string Effect= \
  --string Exitlink=https://example.invalid/bye \
  --set ExitKeyboard=1 --set ExitMouseMove=1 --set BackColor1=#000000 \
  --item "$WORK/ff0000.png" --item "$WORK/00ff00.png" --item "$WORK/0000ff.png" ||
  fail "lanternslide-pack failed"

mkdir "$WORK/bin"
cat >"$WORK/bin/xdg-open" <<STUB
#!/bin/sh
printf '%s\n' "\$@" >>"$WORK/opened"
STUB
chmod +x "$WORK/bin/xdg-open"

# No session bus anywhere: the saver starts none for its window (a launched
# bus writes its address under $HOME/.dbus).
mkdir "$WORK/home"
PATH="$WORK/bin:$PATH" HOME="$WORK/home" spawn env -u DBUS_SESSION_BUS_ADDRESS "$WORK/saver" /s
saver=$!

# wait_colour RRGGBB SKIPPED: polls the screen centre until it shows RRGGBB;
# fails when it shows SKIPPED (the picture after the expected one) first.
wait_colour() {
  local i now
  for i in $(seq 1 100); do
    now=$(pixel 320 240)
    [ "$now" = "$1" ] && return 0
    [ "$now" = "$2" ] && fail "saw $2 before $1"
    sleep 0.1
  done
  fail "the centre never showed $1 (last $now)"
}
wait_colour FF0000 00FF00
# Red covers the screen: centre and both corners red in one capture, before
# the centre moves on (the three are read together, so a slow probe on a busy
# machine cannot see the next picture at a corner).
covered=
for i in $(seq 1 100); do
  shot=$("$LS_PROBE" pixels 320 240 0 0 639 479 | tr '\n' ' ')
  [ "$shot" = "FF0000 FF0000 FF0000 " ] && covered=1 && break
  [ "${shot%% *}" = FF0000 ] || break
  sleep 0.05
done
[ -n "$covered" ] || fail "red does not cover the screen (centre, corners: $shot)"
# A show of pictures alone never loads the media libraries.
! grep -E 'libmpv|libfluidsynth' "/proc/$saver/maps" || fail "a show of pictures loaded a media library"
wait_colour 00FF00 0000FF
wait_colour 0000FF FF0000
wait_colour FF0000 00FF00

xdotool mousemove_relative 3 3
sleep 0.5
kill -0 "$saver" 2>/dev/null || fail "a 3-pixel mouse move ended the show"
[ ! -e "$WORK/opened" ] || fail "xdg-open ran before the end: $(cat "$WORK/opened")"

xdotool key space
status=0
wait_exit "$saver" || status=$?
[ "$status" -eq 0 ] || fail "a key press: status $status"
wait_for test -s "$WORK/opened" || fail "the exit link was not opened"
sleep 0.5   # a second, wrong call would show up here
[ "$(cat "$WORK/opened")" = "https://example.invalid/bye" ] ||
  fail "xdg-open got: $(cat "$WORK/opened")"
[ ! -e "$WORK/home/.dbus" ] || fail "the saver launched a D-Bus session bus"
echo PASS
