#!/usr/bin/env bash
# Transition frames in the real window, drawn from memory shared with the X
# server when the display offers it (MIT-SHM) and through Qt's painting when
# it does not: a long wipe from a gradient to a checkerboard, both as large
# as the screen and shown unscaled. While it runs, every pixel on the screen
# is the old or the new picture's pixel at that place (nothing shifted, no
# other colour); at its end the screen is the new picture exactly. With
# MIT-SHM the saver holds a shared segment; without it, none. A crossfade
# shows on its way only pixels between the two pictures' and ends on the new
# picture exactly.
source "$(dirname "$0")/lib.sh"
: "${LS_PACK:?LS_PACK names lanternslide-pack}"

convert -size 640x480 gradient:'#ff2040-#2040ff' -depth 8 "PNG24:$WORK/old.png"
convert -size 640x480 pattern:checkerboard -fill '#e0c020' -colorize 40 -depth 8 "PNG24:$WORK/new.png"
# saver EFFECT: packs the saver with that effect. At speed 1 both take
# hundreds of frames (seconds): 23 uncovers the new picture in place, strip
# by strip (copies from the new picture); 70, Box In, shows the new picture
# around a shrinking box of the old one (frames drawn in the work picture,
# which with MIT-SHM is the screen picture itself).
saver() {
  "$LS_PACK" --engine "$LANTERNSLIDE" -o "$WORK/saver" \
    --set Seconds=1 --set DisplayOrder=0 --set Stretch=2 --set EffectSpeed=1 --string Effect="$1" \
    --set ExitKeyboard=1 --set BackColor1=#000000 --item "$WORK/old.png" --item "$WORK/new.png" ||
    fail "lanternslide-pack failed"
}

# differs A B: the number of pixels in which two pictures differ.
differs() { compare -metric AE "$1" "$2" null: 2>&1 | cut -d' ' -f1 || true; }

# screen_is PICTURE: whether the screen shows exactly that picture.
screen_is() {
  import -window root "$WORK/now.png"
  [ "$(differs "$WORK/now.png" "$1")" = 0 ]
}

# from_either SHOT: the number of pixels of SHOT that are neither the old
# nor the new picture's pixel at that place.
from_either() {
  convert "$1" "$WORK/old.png" -compose difference -composite "$WORK/d_old.png"
  convert "$1" "$WORK/new.png" -compose difference -composite "$WORK/d_new.png"
  convert "$WORK/d_old.png" "$WORK/d_new.png" -compose darken -composite \
    -separate -evaluate-sequence max -threshold 0 -format '%[fx:round(mean*w*h)]' info:
}

# catch_midway SHOT WHAT: waits for the old picture, then takes screenshots
# into SHOT until one is neither picture, i.e. WHAT is under way.
catch_midway() {
  local i
  WAIT_S=60 wait_for screen_is "$WORK/old.png" || fail "the old picture never showed before $2"
  for i in $(seq 1 200); do
    import -window root "$1"
    if [ "$(differs "$1" "$WORK/old.png")" != 0 ] && [ "$(differs "$1" "$WORK/new.png")" != 0 ]; then
      return 0
    fi
    sleep 0.05
  done
  fail "never saw $2 under way"
}

# show XVFB_OPTION... : runs the show on a display of its own and checks it.
show() {
  start_xvfb 640x480 "$@"
  spawn "$WORK/saver" /s
  local saver=$! shot="$WORK/shot.png"
  catch_midway "$shot" "the wipe ($*)"
  local stray
  stray=$(from_either "$shot")
  [ "$stray" = 0 ] || fail "$stray pixels in a frame are from neither picture ($*)"

  local segments
  segments=$(grep -c SYSV "/proc/$saver/maps" || true)
  case " $* " in
    *" -extension MIT-SHM "*) [ "$segments" = 0 ] || fail "a shared segment without MIT-SHM" ;;
    *) [ "$segments" -ge 1 ] || fail "no shared segment with MIT-SHM" ;;
  esac

  # The end of the wipe: the new picture exactly (the next change comes a
  # second later at the earliest, and brings the old picture back).
  WAIT_S=60 wait_for screen_is "$WORK/new.png" || fail "the end of the wipe is not the new picture ($*)"
  xdotool key space
  local status=0
  wait_exit "$saver" || status=$?
  [ "$status" -eq 0 ] || fail "a key press: status $status ($*)"
}

# outside_blend SHOT: the number of pixels of SHOT with a channel more than
# 1 outside the range of the old and new pictures' channels at that place.
outside_blend() {
  convert "$WORK/old.png" "$WORK/new.png" -compose lighten -composite "$WORK/high.png"
  convert "$WORK/old.png" "$WORK/new.png" -compose darken -composite "$WORK/low.png"
  # A B -compose minus_src: A - B, clamped at 0.
  convert "$1" "$WORK/high.png" -compose minus_src -composite "$WORK/above.png"
  convert "$WORK/low.png" "$1" -compose minus_src -composite "$WORK/below.png"
  convert "$WORK/above.png" "$WORK/below.png" -compose lighten -composite \
    -separate -evaluate-sequence max -threshold 0.5% -format '%[fx:round(mean*w*h)]' info:
}

# show_fade: the crossfade (115) on a display with MIT-SHM.
show_fade() {
  start_xvfb 640x480
  spawn "$WORK/saver" /s
  local saver=$! shot="$WORK/shot.png" outside segments
  catch_midway "$shot" "the crossfade"
  outside=$(outside_blend "$shot")
  [ "$outside" = 0 ] || fail "$outside pixels of a crossfade frame are not between the two pictures"
  segments=$(grep -c SYSV "/proc/$saver/maps" || true)
  [ "$segments" -ge 1 ] || fail "no shared segment with MIT-SHM (fade)"
  WAIT_S=60 wait_for screen_is "$WORK/new.png" || fail "the end of the crossfade is not the new picture"
  xdotool key space
  local status=0
  wait_exit "$saver" || status=$?
  [ "$status" -eq 0 ] || fail "a key press: status $status (fade)"
}

saver 23
show
show -extension MIT-SHM
saver 70
show
saver 115
show_fade
echo PASS
