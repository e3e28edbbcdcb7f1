#!/usr/bin/env bash
# When a movie's display time starts, and when the Flash player is needed.
#  - A saver of a red picture, a looping movie (Duration 0: the Seconds of
#    3 s) and a blue picture: the player's first start takes seconds, and
#    the movie's display time counts from its first drawn frame, so the blue
#    picture comes no sooner than about 3 s after the movie first shows; the
#    trace says the display time started after the first frame.
#  - A saver whose payload carries the Flash control section but no Flash
#    item starts and shows its picture with no player to be found.
source "$(dirname "$0")/lib.sh"
: "${LS_PACK:?LS_PACK names lanternslide-pack}"
: "${LS_SWFGEN:?LS_SWFGEN names lanternslide-swfgen}"
start_xvfb 640x480
now_ms() { date +%s%3N; }

convert -size 64x48 xc:#ff0000 "$WORK/red.png"
convert -size 64x48 xc:#0000ff "$WORK/blue.png"

if [ -x "$LS_BIN/lanternslide-flashplayer" ]; then
  "$LS_SWFGEN" "$WORK/movie.swf" --size 320x240 --fps 24 --frames 48 --loop || fail "no movie"
  "$LS_PACK" --engine "$LANTERNSLIDE" -o "$WORK/saver" \
    --set Seconds=3 --set DisplayOrder=0 --set Stretch=1 --string Effect= \
    --set ExitKeyboard=1 --set ExitMouseMove=1 --set BackColor1=#204080 --set BackColor2=#204080 \
    --item "$WORK/red.png" \
    --item "$WORK/movie.swf" --item-set SizeMode=2 --item-set Duration=0 \
    --item "$WORK/blue.png" >/dev/null || fail "lanternslide-pack failed"
  export LANTERNSLIDE_TRACE="$WORK/trace"
  spawn "$WORK/saver" /s
  saver=$!
  wait_for pixel_is 320 240 FF0000 || fail "no red picture"
  WAIT_S=80 wait_for pixel_is 320 130 203040 || fail "the movie is not drawn: $(pixel 320 130)"
  first_ms=$(now_ms)
  WAIT_S=40 wait_for pixel_is 320 240 0000FF || fail "no blue picture after the movie: $(pixel 320 240)"
  blue_ms=$(now_ms)
  shown=$((blue_ms - first_ms))
  echo "the movie showed for $shown ms from its first drawn frame (display time 3000 ms);" \
       "the player: $(grep '^Flash first frame' "$WORK/trace" | head -1)"
  # Seen later than drawn by up to a screenshot's time: a little slack.
  [ "$shown" -ge 2600 ] || fail "the movie gave way $shown ms after its first frame: $(cat "$WORK/trace")"
  grep -A1000 "^Flash first frame" "$WORK/trace" | grep -q "^Flash display time starts$" ||
    fail "the display time did not start after the first frame: $(cat "$WORK/trace")"
  kill "$saver"
  wait_exit "$saver" || true
  unset LANTERNSLIDE_TRACE
else
  echo "no Flash player built: only the saver without Flash items is checked"
fi

# The control section alone needs no player.
head -c 4096 /dev/urandom >"$WORK/control.ocx"
"$LS_PACK" --engine "$LANTERNSLIDE" -o "$WORK/plain" --flash-control "$WORK/control.ocx" \
  --set ExitKeyboard=1 --item "$WORK/red.png" >/dev/null || fail "lanternslide-pack with a control section failed"
LANTERNSLIDE_FLASHPLAYER=/nonexistent/player spawn "$WORK/plain" /s
plain=$!
wait_for pixel_is 320 240 FF0000 || fail "the saver with a control section did not show its picture"
kill -0 "$plain" || fail "the saver with a control section ended"
xdotool key space
status=0
wait_exit "$plain" || status=$?
[ "$status" -eq 0 ] || fail "the saver with a control section: status $status"
echo PASS
