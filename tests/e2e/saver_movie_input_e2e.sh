#!/usr/bin/env bash
# Keys and clicks over a Flash movie and a video. The movie's player window lies over the
# saver's panel, so X gives it the keys and clicks made while the pointer is
# over it; the saver must still see them. A saver of a red picture (1 s) and
# a looping movie whose panel covers the whole screen (size mode 1) with
# ExitMouseMove off and Duration -1: nothing but the exit rules can end the
# show. Each row presses at the movie's first drawn frame, with the pointer
# inside the panel:
#   space, ExitKeyboard on                   -> the saver ends, status 0
#   a left click, ExitMouseButton on        -> ends
#   Esc only: space and Return do nothing, then Esc ends
# A video clip over the whole screen (ExitMouseMove off): a click, and in
# another run a key, end the show. Then the first Flash row again under a
# real window manager (openbox), where the window tree must show the
# player's window inside the saver's panel.
source "$(dirname "$0")/lib.sh"
: "${LS_PACK:?LS_PACK names lanternslide-pack}"
: "${LS_SWFGEN:?LS_SWFGEN names lanternslide-swfgen}"
[ -x "$LS_BIN/lanternslide-flashplayer" ] || { echo "SKIP: no Flash player built"; exit 77; }
start_xvfb 640x480

convert -size 64x48 xc:#ff0000 "$WORK/red.png"
"$LS_SWFGEN" "$WORK/movie.swf" --size 320x240 --fps 24 --frames 48 --loop || fail "no movie"

# make_flash_saver NAME KEYBOARD BUTTON ESC
make_flash_saver() {
  "$LS_PACK" --engine "$LANTERNSLIDE" -o "$WORK/$1" \
    --set Seconds=1 --set DisplayOrder=0 --set Stretch=1 --string Effect= \
    --set ExitMouseMove=0 --set ExitKeyboard="$2" --set ExitMouseButton="$3" --set ExitESC="$4" \
    --set BackColor1=#204080 --set BackColor2=#204080 \
    --item "$WORK/red.png" \
    --item "$WORK/movie.swf" --item-set SizeMode=1 --item-set Duration=-1 >/dev/null ||
    fail "lanternslide-pack $1 failed"
}
make_flash_saver keys 1 0 0
make_flash_saver clicks 0 1 0
make_flash_saver esc 0 0 1

# The movie's stage colour, scaled over the whole screen (above the square).
movie_drawn() { pixel_is 320 20 203040; }
still_running() { kill -0 "$1" 2>/dev/null; }

# run_row SAVER INPUT...: starts the saver, waits for the movie's first drawn
# frame, gives each INPUT (an xdotool command line, or "alive" to check that
# the show is still on 2 s later), then expects the end with status 0.
run_row() {
  local saver=$1 pid step status
  shift
  xdotool mousemove 320 240
  spawn "$WORK/$saver" /s
  pid=$!
  wait_for pixel_is 320 240 FF0000 || fail "$saver: no red picture"
  # The player's first start can take many seconds on a busy machine.
  WAIT_S=80 wait_for movie_drawn || fail "$saver: the movie is not drawn: $(pixel 320 20)"
  for step in "$@"; do
    if [ "$step" = alive ]; then
      sleep 2
      still_running "$pid" || fail "$saver: the show ended before its exit key"
    else
      # shellcheck disable=SC2086
      xdotool $step
    fi
  done
  status=0
  wait_exit "$pid" || status=$?
  [ "$status" -eq 0 ] || fail "$saver: '$*' over the movie did not end the show (status $status)"
  echo "$saver: '$*' over the movie ended the show"
}

run_row keys "key space"
run_row clicks "click 1"
run_row esc "key space" alive "key Return" alive "key Escape"

ffmpeg -nostdin -loglevel error -f lavfi -i color=c=0x00ff00:size=320x240:rate=25:duration=30 \
  -c:v mpeg4 -pix_fmt yuv420p "$WORK/clip.avi" || fail "ffmpeg failed"
"$LS_PACK" --engine "$LANTERNSLIDE" -o "$WORK/video" \
  --set Seconds=1 --set DisplayOrder=0 --set Stretch=1 --string Effect= \
  --set ExitMouseMove=0 --set ExitKeyboard=1 --set ExitMouseButton=1 --set ExitESC=1 \
  --item "$WORK/red.png" --item "$WORK/clip.avi" --item-set SizeMode=1 >/dev/null ||
  fail "lanternslide-pack video failed"
# The clip's green, give or take its encoding.
clip_shows() {
  local p
  p=$(pixel 320 240)
  [ $((16#${p:0:2})) -lt 32 ] && [ $((16#${p:2:2})) -gt 224 ] && [ $((16#${p:4:2})) -lt 32 ]
}
for input in "click 1" "key space"; do
  xdotool mousemove 320 240
  spawn "$WORK/video" /s
  pid=$!
  wait_for pixel_is 320 240 FF0000 || fail "video: no red picture"
  wait_for clip_shows || fail "video: the clip does not show: $(pixel 320 240)"
  # shellcheck disable=SC2086
  xdotool $input
  status=0
  wait_exit "$pid" || status=$?
  [ "$status" -eq 0 ] || fail "video: '$input' over the clip did not end the show (status $status)"
  echo "video: '$input' over the clip ended the show"
done

# Under a window manager. The saver's windows, the player's inside them.
spawn openbox --sm-disable
wait_for bash -c "xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'" || fail "openbox did not start"
xdotool mousemove 320 240
spawn "$WORK/keys" /s
saver=$!
WAIT_S=80 wait_for movie_drawn || fail "under openbox: the movie is not drawn: $(pixel 320 20)"
helper=$(pgrep -P "$saver" -f lanternslide-flashplayer) || fail "no Flash player process"
xwininfo -root -tree >"$WORK/tree"
# Every window of the player's process and the chain of its parents.
ancestry() {
  local w=$1 chain=""
  while [ -n "$w" ] && [ "$w" != "$(xwininfo -root | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p')" ]; do
    chain="$chain $w"
    w=$(xwininfo -tree -id "$w" | sed -n 's/.*Parent window id: \(0x[0-9a-f]*\).*/\1/p')
  done
  echo "$chain"
}
saver_windows=$(xdotool search --pid "$saver" 2>/dev/null | xargs -n1 printf '0x%x\n' 2>/dev/null)
player_windows=$(xdotool search --onlyvisible --pid "$helper" 2>/dev/null | xargs -n1 printf '0x%x\n' 2>/dev/null)
[ -n "$player_windows" ] || fail "no visible window of the player: $(cat "$WORK/tree")"
for w in $player_windows; do
  chain=$(ancestry "$w")
  inside=no
  for s in $saver_windows; do
    case " $chain " in *" $s "*) inside=yes ;; esac
  done
  [ "$inside" = yes ] || fail "the player's window $w is not inside the saver's windows: parents$chain; $(cat "$WORK/tree")"
done
echo "under openbox: the player's windows ($(echo $player_windows)) lie inside the saver's"
xdotool key space
status=0
wait_exit "$saver" || status=$?
[ "$status" -eq 0 ] || fail "under openbox: a key over the movie did not end the show (status $status)"
echo PASS
