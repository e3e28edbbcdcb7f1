#!/usr/bin/env bash
# A packed saver of a red picture, a generated Flash movie and a blue picture
# (pictures stretched over the screen, 2 s each; the movie centred, Duration
# 90 s, a square crossing its 320 x 240 stage for 5 s, then its own stop).
# The movie plays in its panel with the background around it, its pixels
# move, its stop ends the item long before its Duration, and a key pressed
# during the movie ends the saver with status 0, its Flash player gone too.
# The Duration counts from the movie's first drawn frame; the player's first
# start (compiling its code) can take many seconds on a busy machine, and the
# waits for the movie leave it that time. The checks of the movie run
# on one showing of it: when the movie has ended before they are done, they
# run on its next showing.
source "$(dirname "$0")/lib.sh"
: "${LS_PACK:?LS_PACK names lanternslide-pack}"
: "${LS_SWFGEN:?LS_SWFGEN names lanternslide-swfgen}"
[ -x "$LS_BIN/lanternslide-flashplayer" ] || { echo "SKIP: no Flash player built"; exit 77; }
start_xvfb 640x480

convert -size 64x48 xc:#ff0000 "$WORK/red.png"
convert -size 64x48 xc:#0000ff "$WORK/blue.png"
"$LS_SWFGEN" "$WORK/movie.swf" --size 320x240 --fps 24 --frames 120 || fail "no movie"
"$LS_PACK" --engine "$LANTERNSLIDE" -o "$WORK/saver" \
  --set Seconds=2 --set DisplayOrder=0 --set Stretch=1 --string Effect= \
  --set ExitKeyboard=1 --set ExitMouseMove=1 --set BackColor1=#204080 --set BackColor2=#204080 \
  --item "$WORK/red.png" \
  --item "$WORK/movie.swf" --item-set SizeMode=2 --item-set Duration=90 \
  --item "$WORK/blue.png" >/dev/null || fail "lanternslide-pack failed"

export LANTERNSLIDE_TRACE="$WORK/trace"
spawn "$WORK/saver" /s
saver=$!

# The panel: 321 x 241 at (640 div 2 - 321 div 2, 240 - 241 div 2) = (160, 120).
now_ms() { date +%s%3N; }
traced() { grep -c "^$1" "$WORK/trace" 2>/dev/null || true; }
loads_above() { [ "$(traced 'SWF moviewidth = 320')" -gt "$1" ]; }
# Screenshots: the whole screen, the panel cut out of one, a pixel of one.
shot() { import -window root "$1"; }
panel_of() { convert "$1" -crop 321x241+160+120 +repage "$2"; }
pixel_of() { convert "$1" -format "%[hex:p{$2,$3}]" info: | cut -c1-6; }
# The movie's stage colour inside the panel (above the square's path).
shows_movie() { [ "$(pixel_of "$1" 320 130)" = 203040 ]; }
background_around() {
  local xy
  for xy in "5 5" "634 474" "150 240" "490 240"; do
    [ "$(pixel_of "$1" $xy)" = 204080 ] || { echo "($xy) $(pixel_of "$1" $xy)"; return 1; }
  done
}
moved() {
  local pixels
  pixels=$(compare -metric AE "$1" "$2" null: 2>&1 || true)
  [ "${pixels%% *}" -gt 100 ] 2>/dev/null
}

# The checks of one showing of the movie, each on a screenshot that still
# shows it: the background around it, its pixels moving. Answers 2 when the
# show has left the movie first (the movie runs 5 s; a very busy machine can
# take longer than that over the checks): the next showing is checked then.
check_showing() {
  local loads=$1 i
  for i in $(seq 100); do
    shot "$WORK/a.png"
    shows_movie "$WORK/a.png" || return 2
    background_around "$WORK/a.png" >/dev/null && break
    sleep 0.1
  done
  background_around "$WORK/a.png" >/dev/null || fail "background around the movie: $(background_around "$WORK/a.png")"
  panel_of "$WORK/a.png" "$WORK/a-panel.png"
  for i in $(seq 200); do
    shot "$WORK/b.png"
    shows_movie "$WORK/b.png" || return 2
    panel_of "$WORK/b.png" "$WORK/b-panel.png"
    moved "$WORK/a-panel.png" "$WORK/b-panel.png" && break
    sleep 0.1
  done
  moved "$WORK/a-panel.png" "$WORK/b-panel.png" || fail "the movie's pixels do not move"
  [ "$(traced 'SWF moviewidth = 320')" -eq "$loads" ] || return 2
}

wait_for pixel_is 320 240 FF0000 || fail "no red picture: $(pixel 320 240)"
loads_before=$(traced "SWF moviewidth = 320")
wait_for loads_above "$loads_before" || fail "the movie was not loaded: $(cat "$WORK/trace")"
load_ms=$(now_ms)
grep -q "^SWF movieheight = 240$" "$WORK/trace" || fail "no movie height in the trace"
WAIT_S=80 wait_for pixel_is 320 130 203040 || fail "the movie is not drawn: $(pixel 320 130)"
first_ms=$(now_ms)
checked=no
for showing in 1 2 3; do
  loads=$(traced "SWF moviewidth = 320")
  status=0
  check_showing "$loads" || status=$?
  [ "$status" -eq 0 ] && { checked=yes; break; }
  echo "the show left showing $showing of the movie before its checks were done: $(grep -E "^Flash" "$WORK/trace")"
  WAIT_S=30 wait_for loads_above "$loads" || fail "the movie was not loaded again"
  WAIT_S=30 wait_for pixel_is 320 130 203040 || fail "the movie is not drawn again: $(pixel 320 130)"
done
[ "$checked" = yes ] || fail "no showing of the movie lasted through its checks"

# Its own stop ends the item: blue follows, long before the Duration.
WAIT_S=60 wait_for pixel_is 320 240 0000FF || fail "the show did not move on after the movie: $(pixel 320 240)"
blue_ms=$(now_ms)
grep -q "^Flash movie stopped$" "$WORK/trace" || fail "the movie's stop was not seen"
echo "movie: first drawn frame seen $((first_ms - load_ms)) ms after its load was traced;" \
     "blue $((blue_ms - load_ms)) ms after the load (the movie runs 5000 ms)"

# The movie again; a key during it ends the saver and its player.
helper=$(pgrep -P "$saver" -f lanternslide-flashplayer) || fail "no Flash player process"
wait_for pixel_is 320 240 FF0000 || fail "no red the second time"
wait_for pixel_is 320 130 203040 || fail "the movie did not play the second time"
xdotool key space
status=0
wait_exit "$saver" || status=$?
[ "$status" -eq 0 ] || fail "a key press during the movie: status $status"
wait_for bash -c "! pgrep -g $helper >/dev/null" || fail "the Flash player's processes stayed: $(pgrep -a -g "$helper")"
temp_folder_empty || fail "temporary files left: $(ls -A "$XDG_RUNTIME_DIR/lanternslide")"
echo PASS
