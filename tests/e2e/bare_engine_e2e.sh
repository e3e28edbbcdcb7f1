#!/usr/bin/env bash
# The engine without a payload: every mode that reads the payload shows the
# error message box (caption "Screen Saver") and ends with a non-zero status
# once it is closed; stderr says why. Started as a screen saver host starts
# savers, it opens no box: it says why on stderr and ends with status 1. An
# unknown first argument opens the configuration with a warning.
source "$(dirname "$0")/lib.sh"
start_xvfb 800x600

for args in "/s" "/c" ""; do
  "$LANTERNSLIDE" $args 2>"$WORK/stderr" &
  pid=$!
  PIDS+=("$pid")
  wait_for xdotool search --name '^Screen Saver$' >/dev/null || fail "no message box for '$args'"
  box=$(xdotool search --name '^Screen Saver$' | head -1)
  kill -0 "$pid" || fail "'$args' ended before the message box was closed"
  xdotool windowfocus --sync "$box" key Return
  status=0
  wait_exit "$pid" || status=$?
  [ "$status" -ne 124 ] || fail "'$args' did not end after the message box"
  [ "$status" -eq 1 ] || fail "'$args' ended with status $status, expected 1"
  [ -z "$(ls -A "$XDG_RUNTIME_DIR/lanternslide" 2>/dev/null)" ] || fail "files left behind"
  grep -q "the saver cannot run: ." "$WORK/stderr" || fail "'$args': no reason on stderr: $(cat "$WORK/stderr")"
done

# Under a host: no box anywhere, the reason on stderr, status 1.
start_host 320 200 808080
for how in "--window-id $HOST_ID" "--root" "env"; do
  status=0
  if [ "$how" = env ]; then
    XSCREENSAVER_WINDOW=$HOST_ID timeout 10 "$LANTERNSLIDE" 2>"$WORK/stderr" || status=$?
  else
    timeout 10 "$LANTERNSLIDE" $how 2>"$WORK/stderr" || status=$?
  fi
  [ "$status" -eq 1 ] || fail "'$how': status $status (a box waiting for an answer?)"
  grep -q "the saver cannot run: ." "$WORK/stderr" || fail "'$how': no reason on stderr: $(cat "$WORK/stderr")"
  ! xdotool search --name '^Screen Saver$' >/dev/null || fail "'$how': a message box opened"
done
kill "$HOST_PID"

# An unknown first argument: the configuration (here its read-failure box),
# and one line of warning.
"$LANTERNSLIDE" --fullscreen 2>"$WORK/stderr" &
pid=$!
PIDS+=("$pid")
wait_for xdotool search --name '^Screen Saver$' >/dev/null || fail "no box for --fullscreen"
xdotool windowfocus --sync "$(xdotool search --name '^Screen Saver$' | head -1)" key Return
wait_exit "$pid" || true
[ "$(grep -c "unknown option '--fullscreen'" "$WORK/stderr")" -eq 1 ] || fail "no warning: $(cat "$WORK/stderr")"

# The password change letter has nothing to do and ends at once.
"$LANTERNSLIDE" /a || fail "/a ended with status $?"
echo PASS
