#!/usr/bin/env bash
# The full-screen saver in its own windows: with two monitors the primary one
# is covered by the main window and the second by a window of its own, both in
# the background colour; SIGINT ends the program cleanly. Stopping and
# continuing the process (SIGSTOP/SIGCONT) leaves it working. Input: a mouse
# jitter of 3 pixels leaves the show running, a key press ends it.
source "$(dirname "$0")/lib.sh"
start_xvfb 1280x800
xrandr --setmonitor '*left' 640/169x800/212+0+0 screen >/dev/null
xrandr --setmonitor right 640/169x800/212+640+0 none >/dev/null
[ "$("$LS_PROBE" screens | wc -l)" -eq 2 ] || fail "Xvfb does not show two screens"
make_saver "$WORK/saver" --back 336699 --title "Two Screens"

spawn "$WORK/saver" /s
saver=$!
for xy in "0 0" "639 799" "640 0" "1279 799" "900 400"; do
  wait_for pixel_is $xy 336699 || fail "pixel ($xy) is $(pixel $xy)"
done
[ "$(xdotool search --onlyvisible --name "^Two Screens$" | wc -l)" -eq 2 ] ||
  fail "expected two saver windows"

kill -STOP "$saver"
kill -CONT "$saver"
wait_for pixel_is 900 400 336699 || fail "not drawing after SIGCONT"

kill -INT "$saver"
status=0
wait_exit "$saver" || status=$?
[ "$status" -eq 0 ] || fail "SIGINT: status $status"
temp_folder_empty || fail "files left in the temp folder"

spawn "$WORK/saver" /s
saver=$!
wait_for pixel_is 900 400 336699 || fail "second run not drawn"
sleep 0.5
xdotool mousemove_relative 3 3
sleep 0.5
kill -0 "$saver" || fail "a 3-pixel mouse move ended the show"
xdotool key space
status=0
wait_exit "$saver" || status=$?
[ "$status" -eq 0 ] || fail "a key press: status $status"
echo PASS
