#!/usr/bin/env bash
# Preview mode: /p ID puts a 152 x 112 window inside the host's window that
# shows the saver's preview bitmap stretched over it; the preview ends when
# the host window goes away. Without a preview section the window is black.
source "$(dirname "$0")/lib.sh"
start_xvfb 640x480
make_saver "$WORK/saver" --title "E2E Saver"
make_saver "$WORK/nopreview" --no-preview

# --- the bitmap's four quarters, inside the host, and nothing beyond 152 x 112
start_host 400 300 808080
spawn "$WORK/saver" /p "$HOST_ID"
saver=$!
#        x   y   colour
checks=" 38  28  FF0000
        113  28  00FF00
         38  83  0000FF
        113  83  FFFF00
          0   0  FF0000
        151 111  FFFF00
        152  50  808080
         50 112  808080
        300 200  808080"
while read -r x y colour; do
  wait_for pixel_is "$x" "$y" "$colour" || fail "pixel ($x, $y) is $(pixel "$x" "$y"), expected $colour"
done <<<"$checks"
no_temp_files || fail "SSIMG.BMP left in the temp folder"

# --- the host goes away: the preview ends on its own, successfully
kill "$HOST_PID"
status=0
wait_exit "$saver" || status=$?
[ "$status" -eq 0 ] || fail "preview ended with status $status after its host went away"

# --- no preview section: black
start_host 400 300 808080
spawn "$WORK/nopreview" /p "$HOST_ID"
wait_for pixel_is 75 55 000000 || fail "preview without bitmap is $(pixel 75 55), expected black"
pixel_is 200 200 808080 || fail "preview covers more than 152 x 112"
kill "$HOST_PID"

# --- a window id that does not exist: a clear error, status 1
status=0
"$WORK/saver" /p 0x7ffffff 2>"$WORK/err" || status=$?
[ "$status" -eq 1 ] || fail "missing host window: status $status"
grep -q "^saver: cannot show the preview in window 0x7ffffff: no such X11 window" "$WORK/err" ||
  fail "missing host window: $(cat "$WORK/err")"

# --- /p alone: an unparented 152 x 112 window; SIGTERM ends it with status 0
spawn "$WORK/saver" /p
saver=$!
wait_for xdotool search --name '^Screen Saver$' >/dev/null || fail "no unparented preview window"
geometry=$(xdotool search --name '^Screen Saver$' getwindowgeometry | grep Geometry)
[ "$geometry" = "  Geometry: 152x112" ] || fail "unparented preview: $geometry"
kill -TERM "$saver"
status=0
wait_exit "$saver" || status=$?
[ "$status" -eq 0 ] || fail "SIGTERM: status $status"
echo PASS
