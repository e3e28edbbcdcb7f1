#!/usr/bin/env bash
# Without a display the saver ends with one line on stderr and status 1,
# named by the name it was run by; when its display goes away while it runs
# it ends with status 1 (no crash) and leaves no temporary file behind.
source "$(dirname "$0")/lib.sh"

make_saver "$WORK/my-saver" --back 204060 >/dev/null

for display in unset :999; do
  status=0
  if [ "$display" = unset ]; then
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$WORK/my-saver" /s 2>"$WORK/stderr" || status=$?
  else
    env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY="$display" "$WORK/my-saver" /s 2>"$WORK/stderr" || status=$?
  fi
  [ "$status" -eq 1 ] || fail "DISPLAY $display: status $status, expected 1 ($(cat "$WORK/stderr"))"
  [ "$(wc -l <"$WORK/stderr")" -eq 1 ] || fail "DISPLAY $display: more than one line: $(cat "$WORK/stderr")"
  grep -q "^my-saver: cannot open the display" "$WORK/stderr" || fail "DISPLAY $display: $(cat "$WORK/stderr")"
done
grep -q '":999"' "$WORK/stderr" || fail "the display is not named: $(cat "$WORK/stderr")"

start_xvfb 640x480
xvfb_pid=${PIDS[-1]}
"$WORK/my-saver" /s 2>"$WORK/stderr" &
saver=$!
PIDS+=("$saver")
wait_for pixel_is 10 10 204060 || fail "the saver did not draw its background"
# A file the saver keeps while it runs.
wait_for saver_temp_dir >/dev/null || fail "the saver made no temp folder"
touch "$(saver_temp_dir)/SSDATA.DAT"
kill "$xvfb_pid"
status=0
wait_exit "$saver" || status=$?
[ "$status" -eq 1 ] || fail "the saver ended with status $status after the display went away: $(cat "$WORK/stderr")"
grep -q "my-saver: the connection to the display broke" "$WORK/stderr" || fail "$(cat "$WORK/stderr")"
temp_folder_empty || fail "files left behind: $(ls -A "$XDG_RUNTIME_DIR/lanternslide")"
echo PASS
