#!/usr/bin/env bash
# The engine without a payload: every mode that reads the payload shows the
# error message box (caption "Screen Saver") and ends with a non-zero status
# once it is closed.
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
done

# The password change letter has nothing to do and ends at once.
"$LANTERNSLIDE" /a || fail "/a ended with status $?"
echo PASS
