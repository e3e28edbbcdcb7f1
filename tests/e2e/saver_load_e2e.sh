#!/usr/bin/env bash
# A key, and SIGTERM, while a 48-megapixel picture loads, and while a
# progressive 100-megapixel one does: the saver ends at once with status 0
# and leaves no temporary file. The first item (red,
# stored compressed) shows directly; one second later the big item (stored
# plain) starts loading unscaled (the whole picture is decoded); the trace
# line of its entry says when. Pictures are decoded where they lie in the
# saver: no file appears in the temporary folder while they load. Then the
# same while the very first item loads, as the window is being made, and
# while a big background picture decodes.
source "$(dirname "$0")/lib.sh"
: "${LS_PACK:?LS_PACK names lanternslide-pack}"
start_xvfb 640x480

convert -size 64x48 xc:#ff0000 "$WORK/red.png"
# Noise: a 30 MB JPEG whose unscaled decode takes a while.
vips gaussnoise "$WORK/big.jpg[Q=90]" 8000 6000 --mean 128 --sigma 40 || fail "vips failed"
"$LS_PACK" --engine "$LANTERNSLIDE" -o "$WORK/saver" \
  --set Seconds=1 --set DisplayOrder=0 --set Stretch=2 --string Effect= \
  --set ExitKeyboard=1 --set BackColor1=#000000 \
  --item "$WORK/red.png" --item-set compress=yes --item "$WORK/big.jpg" --item-set compress=no || fail "lanternslide-pack failed"
# Progressive, 11600 x 8720 of blurred colour noise (15 MB), fitted to the
# screen: decoded at an eighth, its scans read one by one.
vips gaussnoise "$WORK/noise.v" 1450 1090 --mean 128 --sigma 50 || fail "vips failed"
vips colourspace "$WORK/noise.v" "$WORK/noise-rgb.v" srgb || fail "vips failed"
vips resize "$WORK/noise-rgb.v" "$WORK/progressive.jpg[Q=85,interlace=true]" 8 --kernel linear || fail "vips failed"
rm -f "$WORK"/noise*.v
"$LS_PACK" --engine "$LANTERNSLIDE" -o "$WORK/saver-progressive" \
  --set Seconds=1 --set DisplayOrder=0 --set Stretch=0 --string Effect= \
  --set ExitKeyboard=1 --set BackColor1=#000000 \
  --item "$WORK/red.png" --item-set compress=yes --item "$WORK/progressive.jpg" --item-set compress=no ||
  fail "lanternslide-pack failed"

# The second extraction of the run (the big item's) has been traced.
big_item_loading() { [ "$(grep -c '^Loading from' "$WORK/trace")" -ge 2 ]; }

# run_until_loading SAVER_FILE: starts the saver and returns once the big
# item's extraction has been traced (its load has begun); sets SAVER.
run_until_loading() {
  : >"$WORK/trace"
  LANTERNSLIDE_TRACE="$WORK/trace" spawn "$1" /s
  SAVER=$!
  wait_for pixel_is 320 240 FF0000 || fail "the first picture did not show"
  wait_for big_item_loading || fail "the big item never started loading"
  no_temp_files || fail "a picture went to a temporary file: $(find "$XDG_RUNTIME_DIR/lanternslide" ! -type d)"
}

ms() { date +%s%3N; }

for saver in saver saver-progressive; do
  run_until_loading "$WORK/$saver"
  start=$(ms)
  xdotool key space
  status=0
  wait_exit "$SAVER" || status=$?
  echo "$saver: key to exit while loading: $(($(ms) - start)) ms"
  [ "$status" -eq 0 ] || fail "$saver: a key during the load: status $status"
  temp_folder_empty || fail "$saver: temporary files left: $(ls -A "$XDG_RUNTIME_DIR/lanternslide")"

  run_until_loading "$WORK/$saver"
  start=$(ms)
  kill -TERM "$SAVER"
  status=0
  wait_exit "$SAVER" || status=$?
  echo "$saver: SIGTERM to exit while loading: $(($(ms) - start)) ms"
  [ "$status" -eq 0 ] || fail "$saver: SIGTERM during the load: status $status"
  temp_folder_empty || fail "$saver: temporary files left: $(ls -A "$XDG_RUNTIME_DIR/lanternslide")"
done

# The big item first (stored compressed): its load begins before the window
# is made and mapped, and runs on meanwhile. SIGTERM at its first trace
# line, and a key once the window's own colour shows, end the saver with
# status 0 and nothing left behind.
"$LS_PACK" --engine "$LANTERNSLIDE" -o "$WORK/saver-first" \
  --set Seconds=30 --set Stretch=2 --string Effect= --set ExitKeyboard=1 --set BackColor1=#00FF00 \
  --item "$WORK/big.jpg" --item-set compress=yes || fail "lanternslide-pack failed"
first_item_loading() { grep -q '^Loading from' "$WORK/trace"; }
: >"$WORK/trace"
LANTERNSLIDE_TRACE="$WORK/trace" spawn "$WORK/saver-first" /s
SAVER=$!
wait_for first_item_loading || fail "the first item never started loading"
kill -TERM "$SAVER"
status=0
wait_exit "$SAVER" || status=$?
[ "$status" -eq 0 ] || fail "SIGTERM during the first load: status $status"
temp_folder_empty || fail "temporary files left: $(ls -A "$XDG_RUNTIME_DIR/lanternslide")"

# The window's colour shows for a few hundred milliseconds before the picture
# covers it (less on a busy machine): it is watched closely, and a run whose
# picture came first is tried again.
# green_while_loading: starts the saver (SAVER) and answers true once the
# window shows its colour; false, with the saver ended, when the picture
# covered the window first.
green_while_loading() {
  local i colour
  : >"$WORK/trace"
  LANTERNSLIDE_TRACE="$WORK/trace" spawn "$WORK/saver-first" /s
  SAVER=$!
  for i in $(seq 1 1000); do
    colour=$(pixel 320 240)
    [ "$colour" = 00FF00 ] && return 0
    [ -n "$colour" ] && [ "$colour" != 000000 ] && break
    sleep 0.02
  done
  kill -TERM "$SAVER"
  wait_exit "$SAVER" || true
  return 1
}
shown=no
for attempt in 1 2 3; do
  if green_while_loading; then shown=yes; break; fi
done
[ "$shown" = yes ] || fail "the window did not show its colour while the first item loaded (3 tries)"
xdotool key space
status=0
wait_exit "$SAVER" || status=$?
[ "$status" -eq 0 ] || fail "a key during the first load: status $status"
temp_folder_empty || fail "temporary files left: $(ls -A "$XDG_RUNTIME_DIR/lanternslide")"
# A big background picture (stretched) decodes on the worker while the window
# shows its own colour. SIGTERM at its first trace line, and a key once the
# colour shows, end the saver with status 0 and nothing left behind; the
# decode stops there (its mode line never comes).
vips grey "$WORK/ramp.v" 10000 10000 --uchar || fail "vips failed"
vips colourspace "$WORK/ramp.v" "$WORK/ramp.png" srgb || fail "vips failed"
rm -f "$WORK/ramp.v"
"$LS_PACK" --engine "$LANTERNSLIDE" -o "$WORK/saver-background" \
  --set Seconds=30 --string Effect= --set ExitKeyboard=1 --set BackColor1=#0000FF \
  --background "$WORK/ramp.png" --set BackPictureMode=1 --item "$WORK/red.png" || fail "lanternslide-pack failed"
background_loading() { grep -A1 '^Reading background' "$WORK/trace" | grep -q '^Loading from'; }
for how in term key; do
  : >"$WORK/trace"
  LANTERNSLIDE_TRACE="$WORK/trace" spawn "$WORK/saver-background" /s
  SAVER=$!
  wait_for background_loading || fail "the background picture never started loading"
  if [ "$how" = term ]; then
    kill -TERM "$SAVER"
  else
    wait_for pixel_is 320 240 0000FF || fail "the window did not show while the background decoded"
    xdotool key space
  fi
  status=0
  wait_exit "$SAVER" || status=$?
  [ "$status" -eq 0 ] || fail "$how during the background's decode: status $status"
  ! grep -q '^Stretch mode' "$WORK/trace" || fail "$how: the background's decode ran to its end"
  temp_folder_empty || fail "temporary files left: $(ls -A "$XDG_RUNTIME_DIR/lanternslide")"
done
echo PASS
