#!/usr/bin/env bash
# Flash items when things go wrong:
#  - the Flash player dies during a movie: the show moves on to the next
#    picture, and the next showing of the movie starts a new player;
#  - a mouse move over the movie ends the show (ExitMouseMove: the movie
#    takes no mouse input, the saver sees the move), status 0;
#  - no Flash player to be found, or one without its Ruffle files: the
#    message box "Unable to find Macromedia Shockwave Flash.", then the end
#    with status 1 and no player left running.
source "$(dirname "$0")/lib.sh"
: "${LS_PACK:?LS_PACK names lanternslide-pack}"
: "${LS_SWFGEN:?LS_SWFGEN names lanternslide-swfgen}"
[ -x "$LS_BIN/lanternslide-flashplayer" ] || { echo "SKIP: no Flash player built"; exit 77; }
start_xvfb 640x480
SHOTS=${LS_SHOTS:-$WORK}

convert -size 64x48 xc:#ff0000 "$WORK/red.png"
convert -size 64x48 xc:#0000ff "$WORK/blue.png"
# A movie that loops: only its Duration (or its player's end) ends it.
"$LS_SWFGEN" "$WORK/movie.swf" --size 320x240 --fps 24 --frames 48 --loop || fail "no movie"
"$LS_PACK" --engine "$LANTERNSLIDE" -o "$WORK/saver" \
  --set Seconds=2 --set DisplayOrder=0 --set Stretch=1 --string Effect= \
  --set ExitKeyboard=1 --set ExitMouseMove=1 --set BackColor1=#204080 --set BackColor2=#204080 \
  --item "$WORK/red.png" \
  --item "$WORK/movie.swf" --item-set SizeMode=2 --item-set Duration=90 \
  --item "$WORK/blue.png" >/dev/null || fail "lanternslide-pack failed"

xdotool mousemove 320 240
spawn "$WORK/saver" /s
saver=$!
wait_for pixel_is 320 240 FF0000 || fail "no red picture"
# The player's first start can take many seconds on a busy machine.
WAIT_S=80 wait_for pixel_is 320 130 203040 || fail "the movie is not drawn: $(pixel 320 130)"
helper=$(pgrep -P "$saver" -f lanternslide-flashplayer) || fail "no Flash player process"
kill -KILL "$helper"
wait_for pixel_is 320 240 0000FF || fail "the show did not move on after the player died: $(pixel 320 240)"
kill -0 "$saver" || fail "the saver ended with its player"
# The movie again, in a new player; a mouse move over it ends the show.
wait_for pixel_is 320 240 FF0000 || fail "no red the second time"
WAIT_S=80 wait_for pixel_is 320 130 203040 || fail "the movie did not play in a new player"
second=$(pgrep -P "$saver" -f lanternslide-flashplayer) || fail "no new Flash player"
[ "$second" != "$helper" ] || fail "the dead player is still named"
xdotool mousemove 330 250
sleep 0.2
xdotool mousemove 360 280
status=0
wait_exit "$saver" || status=$?
[ "$status" -eq 0 ] || fail "a mouse move over the movie: status $status"
wait_for bash -c "! pgrep -g $second >/dev/null" || fail "the Flash player's processes stayed"

# The box: a shown window of that title other than the saver's full-screen one.
message_box() {
  local w
  for w in $(xdotool search --onlyvisible --name '^Screen Saver$' 2>/dev/null); do
    xdotool getwindowgeometry "$w" | grep -q 'Geometry: 640x480$' || { echo "$w"; return 0; }
  done
  return 1
}
# No player, or a player whose Ruffle folder is empty: the message, then the end.
mkdir "$WORK/no-ruffle"
printf '#!/bin/sh\nexec "%s" --ruffle "%s" "$@"\n' "$LS_BIN/lanternslide-flashplayer" "$WORK/no-ruffle" \
  >"$WORK/player-without-ruffle"
chmod +x "$WORK/player-without-ruffle"
for player in /nonexistent/player "$WORK/player-without-ruffle"; do
  LANTERNSLIDE_FLASHPLAYER=$player LANTERNSLIDE_TRACE="$WORK/trace" spawn "$WORK/saver" /s
  saver=$!
  wait_for message_box >/dev/null || fail "$player: no message box"
  if [ "$player" != /nonexistent/player ]; then
    import -window root "$SHOTS/flash-no-ruffle.png"
    grep -q "cannot play: error the Ruffle player files are missing" "$WORK/trace" ||
      fail "the player's reason is not traced: $(cat "$WORK/trace")"
  fi
  xdotool windowfocus --sync "$(message_box)" key Return
  status=0
  wait_exit "$saver" || status=$?
  [ "$status" -eq 1 ] || fail "$player: status $status"
  ! pgrep -f "$WORK/no-ruffle" >/dev/null || fail "$player: a Flash player stayed"
done
echo PASS
