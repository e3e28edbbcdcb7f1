#!/usr/bin/env bash
# Saver mode inside a screen saver host's window (--window-id ID, or the
# XSCREENSAVER_WINDOW variable with --root): the whole window shows the
# background colour, follows the host's resizes, and the program ends cleanly
# on SIGTERM or when the host window is destroyed.
source "$(dirname "$0")/lib.sh"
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

# A bad window id is a usage error.
status=0
"$WORK/saver" --window-id nonsense 2>"$WORK/err" || status=$?
[ "$status" -eq 2 ] || fail "bad --window-id: status $status"
grep -q "Usage:" "$WORK/err" || fail "bad --window-id: no usage text"
echo PASS
