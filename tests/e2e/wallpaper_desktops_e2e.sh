#!/usr/bin/env bash
# The wallpaper setter against real desktop services: gsettings on a private
# dconf database, Xfce's xfconfd, each on a private D-Bus session; the root
# window of an Xvfb server painted by ourselves and by feh;
# and a desktop program that never answers.
source "$(dirname "$0")/lib.sh"
: "${LS_WALLPAPER_PROBE:?LS_WALLPAPER_PROBE names the wallpaper_probe helper}"
export PROBE="$LS_WALLPAPER_PROBE"

# A 200 x 100 wallpaper, left half red, right half blue, in a folder whose
# name has a space and a quote, like the ones users have.
export DATA="$WORK/data it's/lanternslide"
export WALL="$DATA/Screen Saver Wallpaper.bmp"
mkdir -p "$DATA"
python3 - "$WALL" <<'PY'
import struct, sys
w, h = 200, 100
row = b"".join(b"\x30\x20\xd0" if x < w // 2 else b"\xd0\x40\x20" for x in range(w))
data = row * h  # 600 bytes a row: no padding needed
header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
open(sys.argv[1], "wb").write(header + info + data)
PY
export URI="'file://$(python3 -c 'import sys, urllib.parse; print(urllib.parse.quote(sys.argv[1]))' "$WALL")'"

echo "--- GNOME on dconf"
XDG_CONFIG_HOME="$WORK/gnome" GSETTINGS_BACKEND=dconf XDG_CURRENT_DESKTOP=ubuntu:GNOME \
  dbus-run-session -- bash -euc '
    schema=org.gnome.desktop.background
    "$PROBE" set auto "$WALL" centred
    [ "$(gsettings get $schema picture-uri)" = "$URI" ] || { echo "picture-uri: $(gsettings get $schema picture-uri) not $URI"; exit 1; }
    [ "$(gsettings get $schema picture-uri-dark)" = "$URI" ] || { echo "picture-uri-dark: $(gsettings get $schema picture-uri-dark)"; exit 1; }
    [ "$(gsettings get $schema picture-options)" = "'"'centered'"'" ] || { echo "options: $(gsettings get $schema picture-options)"; exit 1; }
    "$PROBE" set auto "$WALL" stretched
    [ "$(gsettings get $schema picture-options)" = "'"'stretched'"'" ] || { echo "options: $(gsettings get $schema picture-options)"; exit 1; }
  ' || fail "GNOME wallpaper not set"
[ -s "$WORK/gnome/dconf/user" ] || fail "the private dconf database was not written"

echo "--- MATE on dconf"
XDG_CONFIG_HOME="$WORK/mate" GSETTINGS_BACKEND=dconf XDG_CURRENT_DESKTOP=MATE \
  dbus-run-session -- bash -euc '
    "$PROBE" set auto "$WALL" stretched
    # The path holds a single quote, so GVariant prints it in double quotes.
    got=$(gsettings get org.mate.background picture-filename)
    [ "$got" = "\"$WALL\"" ] || { echo "picture-filename: $got"; exit 1; }
    [ "$(gsettings get org.mate.background picture-options)" = "'"'stretched'"'" ] || exit 1
  ' || fail "MATE wallpaper not set"

echo "--- Xfce on xfconfd"
XDG_CONFIG_HOME="$WORK/xfce" XDG_CURRENT_DESKTOP=XFCE \
  dbus-run-session -- bash -euc '
    q() { xfconf-query -c xfce4-desktop "$@"; }
    b=/backdrop/screen0/monitorVirtual-1
    q -p $b/workspace0/last-image -n -t string -s /old/a.png
    q -p $b/workspace1/last-image -n -t string -s /old/b.png
    q -p $b/workspace0/image-style -n -t int -s 5
    q -p $b/workspace0/color-style -n -t int -s 2
    "$PROBE" set auto "$WALL" stretched
    for ws in 0 1; do
      [ "$(q -p $b/workspace$ws/last-image)" = "$WALL" ] || { echo "workspace $ws: $(q -p $b/workspace$ws/last-image)"; exit 1; }
      [ "$(q -p $b/workspace$ws/image-style)" = 3 ] || { echo "style $ws: $(q -p $b/workspace$ws/image-style)"; exit 1; }
    done
    [ "$(q -p $b/workspace0/color-style)" = 2 ] || exit 1
    "$PROBE" set auto "$WALL" centred
    [ "$(q -p $b/workspace1/image-style)" = 1 ] || exit 1
  ' || fail "Xfce wallpaper not set"

echo "--- a desktop program that never answers"
mkdir -p "$WORK/hang"
printf '#!/bin/sh\nexec sleep 120\n' >"$WORK/hang/gsettings"
chmod +x "$WORK/hang/gsettings"
status=0
out=$(PATH="$WORK/hang:$PATH" XDG_CURRENT_DESKTOP=GNOME timeout 60 "$PROBE" set auto "$WALL" centred) || status=$?
[ "$status" = 1 ] || fail "a hanging gsettings gave status $status ($out)"
case "$out" in *"did not finish in time"*) ;; *) fail "no report of the hang: $out" ;; esac

echo "--- the root window"
start_xvfb 320x240
unset XDG_CURRENT_DESKTOP
root_pixmap() { xprop -root "$1" | sed -n 's/.*# \(0x[0-9a-f]*\).*/\1/p'; }
"$PROBE" set root "$WALL" centred >/dev/null || fail "root window not painted"
first=$(root_pixmap _XROOTPMAP_ID)
[ -n "$first" ] && [ "$first" = "$(root_pixmap ESETROOT_PMAP_ID)" ] || fail "root pixmap not published: $(xprop -root | grep PMAP)"
# Centred at its own size: x 60..259, y 70..169; black around it.
[ "$(pixel 100 120)" = D02030 ] && [ "$(pixel 220 120)" = 2040D0 ] && [ "$(pixel 10 10)" = 000000 ] ||
  fail "centred root shows $(pixel 100 120) $(pixel 220 120) $(pixel 10 10)"
[ -n "${LS_SCREENSHOTS:-}" ] && import -window root "$LS_SCREENSHOTS/root-centred.png"
"$PROBE" set root "$WALL" stretched >/dev/null || fail "root window not painted again"
second=$(root_pixmap _XROOTPMAP_ID)
[ "$second" != "$first" ] || fail "the root pixmap was not replaced"
"$PROBE" pixmap-exists "$second" || fail "the new root pixmap does not exist"
! "$PROBE" pixmap-exists "$first" || fail "the old root pixmap was left behind"
[ "$(pixel 10 10)" = D02030 ] && [ "$(pixel 310 230)" = 2040D0 ] || fail "stretched root shows $(pixel 10 10) $(pixel 310 230)"
[ -n "${LS_SCREENSHOTS:-}" ] && import -window root "$LS_SCREENSHOTS/root-stretched.png"

# Two monitors side by side: the picture is centred on each of them.
xrandr --setmonitor '*left' 160/42x240/64+0+0 screen >/dev/null
xrandr --setmonitor right 160/42x240/64+160+0 none >/dev/null
"$PROBE" set root "$WALL" centred >/dev/null || fail "root window not painted on two monitors"
[ "$(pixel 40 120)" = D02030 ] && [ "$(pixel 120 120)" = 2040D0 ] &&
  [ "$(pixel 200 120)" = D02030 ] && [ "$(pixel 280 120)" = 2040D0 ] ||
  fail "two monitors show $(pixel 40 120) $(pixel 120 120) $(pixel 200 120) $(pixel 280 120)"
[ -n "${LS_SCREENSHOTS:-}" ] && import -window root "$LS_SCREENSHOTS/root-two-monitors.png"

echo "--- feh"
if command -v feh >/dev/null; then
  HOME="$WORK" "$PROBE" set auto "$WALL" stretched >/dev/null || fail "feh did not set the wallpaper"
  # Stretched on each monitor; feh's scaling rounds each channel a little.
  near() {
    local got=$1 want=$2 i
    for i in 0 2 4; do
      local d=$(( 16#${got:i:2} - 16#${want:i:2} ))
      [ "${d#-}" -le 4 ] || return 1
    done
  }
  near "$(pixel 40 120)" D02030 && near "$(pixel 280 120)" 2040D0 && near "$(pixel 120 20)" 2040D0 ||
    fail "feh root shows $(pixel 40 120) $(pixel 280 120) $(pixel 120 20)"
  [ -n "${LS_SCREENSHOTS:-}" ] && import -window root "$LS_SCREENSHOTS/root-feh.png"
fi
echo "PASS"
