#!/usr/bin/env bash
# A packed saver of a red picture, a 6-second green video clip and a yellow
# picture, with a melody: the video plays in a panel one pixel larger than
# the clip, centred (size mode 2), over the background, drawn by the saver's
# own window (no other window of the saver's process appears while it
# plays); then the yellow picture follows (and stays). A key while the video
# plays ends the saver with status 0, no X error, and no temporary file left
# behind. Clips in .mp4 and .mkv files play as well.
source "$(dirname "$0")/lib.sh"
: "${LS_PACK:?LS_PACK names lanternslide-pack}"
start_xvfb 640x480

convert -size 64x48 xc:#ff0000 "$WORK/red.png"
convert -size 64x48 xc:#ffff00 "$WORK/yellow.png"
ffmpeg -nostdin -loglevel error -f lavfi -i color=c=0x00ff00:size=320x240:rate=25:duration=6 \
  -c:v mpeg4 -pix_fmt yuv420p "$WORK/clip.avi" || fail "ffmpeg failed"
sox -n -r 44100 "$WORK/tune.wav" synth 30 sine 440 || fail "sox failed"

"$LS_PACK" --engine "$LANTERNSLIDE" -o "$WORK/saver" \
  --set Seconds=1 --set DisplayOrder=0 --set Stretch=1 --string Effect= \
  --set ExitKeyboard=1 --set ExitMouseMove=1 --set BackColor1=#000080 --set BackColor2=#000080 \
  --item "$WORK/red.png" --item "$WORK/clip.avi" --item-set SizeMode=2 --item "$WORK/yellow.png" --item-set Duration=60 \
  --music "$WORK/tune.wav" || fail "lanternslide-pack failed"

# green_at X Y: the pixel is the clip's green (decoded colours vary a little).
green_at() {
  local c r g b
  c=$(pixel "$1" "$2")
  r=$((16#${c:0:2})) g=$((16#${c:2:2})) b=$((16#${c:4:2}))
  [ "$g" -gt 200 ] && [ "$r" -lt 80 ] && [ "$b" -lt 80 ]
}

# windows_of PID: the windows at the top of the tree (children of the root)
# that belong to process PID, by their _NET_WM_PID, and any named after the
# media player.
windows_of() {
  local id
  for id in $(xwininfo -root -children | awk '/^ +0x/ { print $1 }'); do
    if xprop -id "$id" _NET_WM_PID 2>/dev/null | grep -q "= $1\$"; then echo "$id"; fi
  done
  xwininfo -root -tree | grep -i mpv || true
}

# Run 1: the whole sequence.
spawn "$WORK/saver" /s 2>"$WORK/run1.err"
saver=$!
wait_for pixel_is 320 240 FF0000 || fail "the red picture did not show: $(pixel 320 240)"
windows_of "$saver" >"$WORK/windows.picture"
wait_for green_at 320 240 || fail "the video did not show: $(pixel 320 240)"
# The video draws into the show: no window of the saver's process beside its
# own, and none of the media player's anywhere.
sleep 0.3
windows_of "$saver" >"$WORK/windows.video"
cmp -s "$WORK/windows.picture" "$WORK/windows.video" ||
  fail "windows of the saver during the video: $(cat "$WORK/windows.video"), before it: $(cat "$WORK/windows.picture")
$(xwininfo -root -tree)"
# The panel is 321 x 241 at (160, 120); around it the background stays.
import -window root "$WORK/video.png"
[ -n "${LS_KEEP_SHOTS:-}" ] && cp "$WORK/video.png" "$LS_KEEP_SHOTS/saver_video.png"
for xy in "162 122" "478 358" "320 240"; do
  green_at $xy || fail "inside the panel ($xy) is $(pixel $xy)"
done
for xy in "150 240" "490 240" "320 110" "320 370" "5 5"; do
  ! green_at $xy || fail "outside the panel ($xy) shows the video"
done
[ -e "$(saver_temp_dir)/SSSND.wav" ] || fail "no melody file while the music plays"
wait_for pixel_is 320 240 FFFF00 || fail "the picture after the video did not show: $(pixel 320 240)"
pixel_is 5 5 FFFF00 || fail "the picture after the video does not cover the screen: $(pixel 5 5)"
xdotool key space
status=0
wait_exit "$saver" || status=$?
[ "$status" -eq 0 ] || fail "run 1 ended with status $status"

# Run 2: a key during the video ends the saver.
spawn "$WORK/saver" /s 2>"$WORK/run2.err"
saver=$!
wait_for green_at 320 240 ||
  fail "run 2: the video did not show: $(pixel 320 240), saver $(kill -0 $saver 2>/dev/null && echo running || echo gone); $(cat "$WORK/run2.err")"
xdotool key space
status=0
wait_exit "$saver" || status=$?
[ "$status" -eq 0 ] || fail "a key during the video: status $status"
for run in 1 2; do
  ! grep -qiE "X Error|BadWindow|BadDrawable|fatal IO" "$WORK/run$run.err" ||
    fail "run $run: X errors: $(cat "$WORK/run$run.err")"
done
temp_folder_empty || wait_for temp_folder_empty ||
  fail "temporary files left: $(ls -R "$XDG_RUNTIME_DIR/lanternslide")"

# Run 3: a mouse move over the video ends it too.
spawn "$WORK/saver" /s 2>"$WORK/run3.err"
saver=$!
wait_for green_at 320 240 ||
  fail "run 3: the video did not show: $(pixel 320 240), saver $(kill -0 $saver 2>/dev/null && echo running || echo gone); $(cat "$WORK/run3.err")"
xdotool mousemove 330 250
sleep 0.2
xdotool mousemove 360 280
status=0
wait_exit "$saver" || status=$?
[ "$status" -eq 0 ] || fail "a mouse move over the video: status $status"
# Run 4: a single .asf video item repeats; the MIDI melody that started the
# show stays silent after it, its file removed at the end. A click over the
# video ends the saver.
ffmpeg -nostdin -loglevel error -f lavfi -i color=c=0x00ff00:size=160x120:rate=25:duration=1 \
  -f lavfi -i sine=duration=1 -c:v wmv1 -c:a wmav1 "$WORK/clip.asf" || fail "ffmpeg failed"
printf 'MThd\0\0\0\6\0\0\0\1\1\340MTrk\0\0\0\15\0\220\105\120\207\100\200\105\0\0\377\57\0' >"$WORK/tune.mid"
"$LS_PACK" --engine "$LANTERNSLIDE" -o "$WORK/single" --set ExitKeyboard=1 --set ExitMouseMove=0 \
  --item "$WORK/clip.asf" --item-set SizeMode=1 --music "$WORK/tune.mid" --music "$WORK/tune.wav" ||
  fail "lanternslide-pack failed"
spawn "$WORK/single" /s 2>"$WORK/run4.err"
saver=$!
wait_for green_at 5 5 || fail "run 4: the video does not fill the screen: $(pixel 5 5)"
sleep 2.5   # past the clip's end: it plays again
wait_for green_at 320 240 || fail "run 4: the single video did not repeat: $(pixel 320 240)"
[ ! -e "$(saver_temp_dir)/SSSND.wav" ] || fail "run 4: the next melody started"
# A press of the left button over the video ends it (moves do not, here).
xdotool mousemove 300 200
sleep 0.3
kill -0 "$saver" 2>/dev/null || fail "run 4: a mouse move ended the saver"
xdotool mousedown 1
sleep 0.2
xdotool mouseup 1
status=0
wait_exit "$saver" || status=$?
[ "$status" -eq 0 ] || fail "run 4: status $status"
temp_folder_empty || wait_for temp_folder_empty ||
  fail "run 4: temporary files left: $(ls -R "$XDG_RUNTIME_DIR/lanternslide")"

# Run 5: clips of the containers people keep them in: a blue .mp4 (H.264)
# and a green .mkv follow the red picture, each in its panel.
ffmpeg -nostdin -loglevel error -f lavfi -i color=c=0x0000ff:size=320x240:rate=25:duration=2 \
  -c:v libx264 -pix_fmt yuv420p "$WORK/clip.mp4" || fail "ffmpeg failed"
ffmpeg -nostdin -loglevel error -f lavfi -i color=c=0x00ff00:size=320x240:rate=25:duration=2 \
  -c:v mpeg4 -pix_fmt yuv420p "$WORK/clip.mkv" || fail "ffmpeg failed"
"$LS_PACK" --engine "$LANTERNSLIDE" -o "$WORK/containers" \
  --set Seconds=1 --set DisplayOrder=0 --set Stretch=1 --string Effect= \
  --set ExitKeyboard=1 --set ExitMouseMove=0 --set BackColor1=#000080 --set BackColor2=#000080 \
  --item "$WORK/red.png" --item "$WORK/clip.mp4" --item-set SizeMode=2 \
  --item "$WORK/clip.mkv" --item-set SizeMode=2 --item "$WORK/yellow.png" --item-set Duration=60 ||
  fail "lanternslide-pack refused .mp4 or .mkv"
blue_at() {
  local c r g b
  c=$(pixel "$1" "$2")
  r=$((16#${c:0:2})) g=$((16#${c:2:2})) b=$((16#${c:4:2}))
  [ "$b" -gt 200 ] && [ "$r" -lt 80 ] && [ "$g" -lt 80 ]
}
spawn "$WORK/containers" /s 2>"$WORK/run5.err"
saver=$!
wait_for pixel_is 320 240 FF0000 || fail "run 5: the red picture did not show: $(pixel 320 240)"
wait_for blue_at 320 240 || fail "run 5: the .mp4 clip did not show: $(pixel 320 240)"
pixel_is 5 5 000080 || fail "run 5: around the .mp4 clip: $(pixel 5 5)"
wait_for green_at 320 240 || fail "run 5: the .mkv clip did not show: $(pixel 320 240)"
pixel_is 5 5 000080 || fail "run 5: around the .mkv clip: $(pixel 5 5)"
wait_for pixel_is 320 240 FFFF00 || fail "run 5: the picture after the clips did not show: $(pixel 320 240)"
xdotool key space
status=0
wait_exit "$saver" || status=$?
[ "$status" -eq 0 ] || fail "run 5: status $status"
for run in 3 4 5; do
  ! grep -qiE "X Error|BadWindow|BadDrawable|fatal IO" "$WORK/run$run.err" ||
    fail "run $run: X errors: $(cat "$WORK/run$run.err")"
done
echo PASS
