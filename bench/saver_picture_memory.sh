#!/usr/bin/env bash
# Peak memory of a whole saver process (/usr/bin/time, the kernel's high
# water mark) whose payload holds one large picture: as the background
# picture, tiled and stretched, under a small item, and as the one item
# itself, under Xvfb, paired for one or two engines (e.g. this build against
# an older one):
#
#   bench/saver_picture_memory.sh BUILD_DIR [OTHER_ENGINE]
#
# PICTURE names the picture (default: a 14000 x 14000 PNG made here),
# SCREEN the screen's size (default 1920x1080), CASES the cases (default
# "tile stretch item"). E.g. a large progressive JPEG on a small screen:
#
#   build/bench/progressive_jpeg /tmp/p.jpg 16000 12000 noise
#   PICTURE=/tmp/p.jpg SCREEN=1366x768 CASES="stretch item" bench/saver_picture_memory.sh build
#
# The saver runs until its first picture has been on the screen for a
# second (the screen's centre neither black nor the blue of its window;
# at most 60 seconds), then a key ends it. Prints the median of RUNS runs
# (default 3) per case: the peak resident size in MB and the seconds from
# the start to the key (one of them the picture's).
set -euo pipefail
BUILD=${1:?BUILD_DIR}
ENGINES=("$BUILD/bin/lanternslide")
[ -n "${2:-}" ] && ENGINES+=("$2")
RUNS=${RUNS:-3}
PACK="$BUILD/tools/pack/lanternslide-pack"
EXIT_PROBE="$BUILD/bench/saver_exit_probe"
PROBE="$BUILD/tests/e2e/x11_probe"
PICS=/tmp/lanternslide-big-png-bench
SCREEN=${SCREEN:-1920x1080}
CASES=${CASES:-tile stretch item}
mkdir -p "$PICS"
# A grey ramp in colour: a real picture of 196 megapixels in a few MB.
if [ -z "${PICTURE:-}" ]; then
  PICTURE=$PICS/14000.png
  [ -e "$PICTURE" ] || vips colourspace "$(vips grey "$PICS/ramp.v" 14000 14000 --uchar && echo "$PICS/ramp.v")" \
    "$PICTURE" srgb
  rm -f "$PICS/ramp.v"
fi
[ -e "$PICS/red.png" ] || convert -size 64x48 xc:#ff0000 "$PICS/red.png"

source "$(dirname "$0")/xvfb_work.sh" "$SCREEN"

now() { date +%s%N; }
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

# one ENGINE CASE(tile|stretch|item): prints "MB SECONDS".
one() {
  local engine=$1 case=$2 saver="$WORK/saver-$(engine_tag "$1")-$2"
  if [ ! -e "$saver" ]; then
    local content
    case $case in
      tile) content=(--background "$PICTURE" --set BackPictureMode=0 --item "$PICS/red.png") ;;
      stretch) content=(--background "$PICTURE" --set BackPictureMode=1 --item "$PICS/red.png") ;;
      item) content=(--item "$PICTURE") ;;
    esac
    "$PACK" --engine "$engine" -o "$saver" --no-check --set Seconds=60 --set Stretch=0 --string Effect= \
      --set ExitKeyboard=1 --set BackColor1=#0000FF "${content[@]}" >/dev/null
  fi
  : >"$WORK/trace"
  local s0
  s0=$(now)
  LANTERNSLIDE_TRACE="$WORK/trace" /usr/bin/time -f %M -o "$WORK/rss" "$saver" /s &
  local timer=$!
  until grep -q '^Loading from' "$WORK/trace"; do sleep 0.01; done
  local pid
  pid=$(pgrep -P "$timer")
  local centre=(${SCREEN/x/ }) waited=0
  while kill -0 "$pid" 2>/dev/null && [ "$waited" -lt 600 ] &&
    [[ "$("$PROBE" pixels $((centre[0] / 2)) $((centre[1] / 2)))" == @(000000|0000FF) ]]; do
    sleep 0.1
    waited=$((waited + 1))
  done
  sleep 1
  local s1
  s1=$(now)
  "$EXIT_PROBE" key "$pid" >/dev/null || true
  wait "$timer" || true
  awk -v kb="$(tail -1 "$WORK/rss")" -v s="$(((s1 - s0) / 1000000))" 'BEGIN { printf "%d %.1f\n", kb / 1024, s / 1000 }'
}

printf '%-34s' "case"; for i in "${!ENGINES[@]}"; do printf '%22s' "engine $((i + 1))"; done; echo
for i in "${!ENGINES[@]}"; do echo "engine $((i + 1)): ${ENGINES[$i]}"; done
for c in $CASES; do
  case $c in
    tile) printf '%-34s' "background, tiled" ;;
    stretch) printf '%-34s' "background, stretched" ;;
    item) printf '%-34s' "item, fitted" ;;
  esac
  for e in "${ENGINES[@]}"; do
    for _ in $(seq "$RUNS"); do one "$e" "$c"; done >"$WORK/runs"
    printf '%12s MB %5s s' "$(cut -d' ' -f1 "$WORK/runs" | median)" "$(cut -d' ' -f2 "$WORK/runs" | median)"
  done
  echo
done
