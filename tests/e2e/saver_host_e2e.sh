#!/usr/bin/env bash
# Saver mode inside a screen saver host's window (--window-id ID, or the
# XSCREENSAVER_WINDOW variable with --root): the whole window shows the
# background colour, follows the host's resizes, and the program ends cleanly
# on SIGTERM or when the host window is destroyed. A picture on the screen is
# drawn again at once at the host's new size.
source "$(dirname "$0")/lib.sh"
: "${LS_PACK:?LS_PACK names lanternslide-pack}"
start_xvfb 640x480
make_saver "$WORK/saver" --back 996633

run_saver() {  # how: "args" or "env"
  if [ "$1" = args ]; then
    spawn "$WORK/saver" --window-id "$HOST_ID"
  else
    XSCREENSAVER_WINDOW=$(printf '0x%x' "$HOST_ID") spawn "$WORK/saver" --root
  fi
  SAVER=$!
}

for how in args env; do
  start_host 320 200 808080
  run_saver "$how"
  for xy in "0 0" "319 199" "160 100"; do
    wait_for pixel_is $xy 996633 || fail "$how: pixel ($xy) is $(pixel $xy)"
  done
  pixel_is 330 10 000000 || fail "$how: drew outside the host window"

  # The host grows: the saver follows.
  xdotool windowsize "$HOST_ID" 400 260
  wait_for pixel_is 399 259 996633 || fail "$how: resize not followed, $(pixel 399 259)"

  if [ "$how" = args ]; then
    # SIGTERM: a clean end with status 0 and nothing left in the temp folder.
    kill -TERM "$SAVER"
    status=0
    wait_exit "$SAVER" || status=$?
    [ "$status" -eq 0 ] || fail "SIGTERM: status $status"
    temp_folder_empty || fail "SIGTERM: files left: $(ls "$XDG_RUNTIME_DIR/lanternslide")"
    kill "$HOST_PID"
  else
    # The host's window is destroyed: the saver ends by itself.
    kill "$HOST_PID"
    status=0
    wait_exit "$SAVER" || status=$?
    [ "$status" -eq 0 ] || fail "host gone: status $status"
  fi
done

# A picture fitted into the host: after a resize, the background and the
# picture at the new size, long before the next item (a minute away).
convert -size 40x40 "xc:#ff0000" "$WORK/red.png"
"$LS_PACK" --engine "$LANTERNSLIDE" -o "$WORK/picture-saver" \
  --set Seconds=60 --set Stretch=0 --string Effect= --set BackStyle=1 --set BackColor1=#0000ff --set BackColor2=#0000ff \
  --item "$WORK/red.png" --item "$WORK/red.png" >/dev/null || fail "lanternslide-pack failed"
start_host 152 112 808080
spawn "$WORK/picture-saver" --window-id "$HOST_ID"
wait_for pixel_is 76 56 FF0000 || fail "picture: not shown, $(pixel 76 56)"
pixel_is 5 56 0000FF || fail "picture: background $(pixel 5 56)"
for size in "320 200" "600 400" "200 300"; do
  read -r w h <<<"$size"
  xdotool windowsize "$HOST_ID" "$w" "$h"
  # The fitted square is h x h (w x w when narrower) in the middle.
  side=$((w < h ? w : h))
  left=$(((w - side) / 2)); top=$(((h - side) / 2))
  WAIT_S=3 wait_for pixel_is $((w / 2)) $((h / 2)) FF0000 ||
    fail "resize to ${w}x$h: centre $(pixel $((w / 2)) $((h / 2)))"
  for xy in "$((left + 2)) $((top + 2))" "$((left + side - 3)) $((top + side - 3))"; do
    WAIT_S=3 wait_for pixel_is $xy FF0000 || fail "resize to ${w}x$h: picture corner ($xy) is $(pixel $xy)"
  done
  if [ "$w" -ne "$h" ]; then
    WAIT_S=3 wait_for pixel_is $((w - 1)) $((h - 1)) 0000FF ||
      fail "resize to ${w}x$h: background corner $(pixel $((w - 1)) $((h - 1)))"
    pixel_is 0 0 0000FF || fail "resize to ${w}x$h: old pixels at (0, 0): $(pixel 0 0)"
  fi
done
kill "$HOST_PID"

# A bad window id is a usage error.
status=0
"$WORK/saver" --window-id nonsense 2>"$WORK/err" || status=$?
[ "$status" -eq 2 ] || fail "bad --window-id: status $status"
grep -q "Usage:" "$WORK/err" || fail "bad --window-id: no usage text"
echo PASS
