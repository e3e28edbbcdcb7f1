#!/usr/bin/env bash
# Key-to-exit and SIGTERM-to-exit of a running saver under Xvfb 1920x1080,
# idle and while a big picture item loads, paired for one or two engines
# (e.g. this build against an older one):
#
#   bench/saver_exit.sh BUILD_DIR [OTHER_ENGINE]
#
# Each saver shows a small red picture first, then the big item (fitted to
# the screen) one second later; the moment its extraction is traced the key
# or the signal goes out. The probe (bench/saver_exit_probe) stays connected
# to the display, sends it, and times the saver's window going away (what
# the user sees) and its process ending. The last case sends SIGTERM while
# a 14000 x 14000 PNG stretched as the background picture decodes (0.7 s
# after its entry is traced). Prints the median of RUNS runs (default 5)
# per case, in milliseconds: window / process ("-" for a window that was
# not there yet); with PERCENTILES=1 also the 90th percentile and the
# largest process time. CASES picks cases, comma-separated (as listed
# below), e.g. CASES="key load 100mp-progressive" RUNS=20.
set -euo pipefail
BUILD=${1:?BUILD_DIR}
ENGINES=("$BUILD/bin/lanternslide")
[ -n "${2:-}" ] && ENGINES+=("$2")
RUNS=${RUNS:-5}
PACK="$BUILD/tools/pack/lanternslide-pack"
PROBE="$BUILD/bench/saver_exit_probe"
PICS=/tmp/lanternslide-exit-bench
ELEPHANTS=/usr/share/backgrounds/mate/abstract/Elephants_5640x3172.jpg   # progressive, 17.9 MP
mkdir -p "$PICS"
[ -e "$PICS/48mp.jpg" ] || vips resize "$ELEPHANTS" "$PICS/48mp.jpg[Q=90,interlace=false]" 1.4185 --vscale 1.8915
[ -e "$PICS/100mp.jpg" ] || vips resize "$ELEPHANTS" "$PICS/100mp.jpg[Q=90,interlace=false]" 2.05 --vscale 2.73
[ -e "$PICS/100mp-progressive.jpg" ] ||
  vips resize "$ELEPHANTS" "$PICS/100mp-progressive.jpg[Q=90,interlace=true]" 2.05 --vscale 2.73
[ -e "$PICS/red.png" ] || convert -size 64x48 xc:#ff0000 "$PICS/red.png"
# A grey ramp in colour: a real picture of 196 megapixels in a few MB.
[ -e "$PICS/14000.png" ] || vips colourspace "$(vips grey "$PICS/ramp.v" 14000 14000 --uchar && echo "$PICS/ramp.v")" \
  "$PICS/14000.png" srgb
rm -f "$PICS/ramp.v"

source "$(dirname "$0")/xvfb_work.sh" 1920x1080

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
# The 90th percentile and the largest of the numbers read ("-" skipped).
p90_max() { grep -v '^-' | sort -n | awk '{a[NR]=$1} END {printf "%s/%s", a[int(NR*0.9+0.999)], a[NR]}'; }

# one ENGINE ITEM HOW(key|term) WHEN(idle|load)
one() {
  local engine=$1 item=$2 how=$3 when=$4 saver="$WORK/saver-$(engine_tag "$1")-$(basename "$2")"
  if [ ! -e "$saver" ]; then
    local content=(--item "$PICS/red.png" --item "$item")
    [ "$when" = background ] && content=(--background "$item" --set BackPictureMode=1 --item "$PICS/red.png")
    "$PACK" --engine "$engine" -o "$saver" --set Seconds=1 --set DisplayOrder=0 \
      --set Stretch=0 --string Effect= --set ExitKeyboard=1 "${content[@]}" >/dev/null
  fi
  : >"$WORK/trace"
  LANTERNSLIDE_TRACE="$WORK/trace" "$saver" /s &
  local pid=$!
  if [ "$when" = background ]; then
    until grep -A1 '^Reading background' "$WORK/trace" | grep -q '^Loading from'; do sleep 0.002; done
    sleep 0.7   # the decode runs on for seconds
  elif [ "$when" = load ]; then
    until [ "$(grep -c '^Loading from' "$WORK/trace")" -ge 2 ]; do sleep 0.002; done
  else
    until grep -q '^Loading from' "$WORK/trace"; do sleep 0.01; done
    sleep 0.7   # the first picture is on the screen, the next step not yet due
  fi
  "$PROBE" "$how" "$pid" || echo "- -"
  wait "$pid" 2>/dev/null || true
}

printf '%-34s' "case"; for i in "${!ENGINES[@]}"; do printf '%22s' "engine $((i + 1))"; done; echo
for i in "${!ENGINES[@]}"; do echo "engine $((i + 1)): ${ENGINES[$i]}"; done
CASES=${CASES:-"key idle 48mp,key load 48mp,key load 100mp,key load progressive,key load 100mp-progressive,\
term load 48mp,term load 100mp-progressive,term background 14000png"}
IFS=, read -r -a CASE_LIST <<<"$CASES"
for c in "${CASE_LIST[@]}"; do
  set -- $c
  case $3 in
    48mp) item=$PICS/48mp.jpg ;;
    100mp) item=$PICS/100mp.jpg ;;
    100mp-progressive) item=$PICS/100mp-progressive.jpg ;;
    14000png) item=$PICS/14000.png ;;
    *) item=$ELEPHANTS ;;
  esac
  printf '%-34s' "$1 during $2 ($3)"
  for e in "${ENGINES[@]}"; do
    for _ in $(seq "$RUNS"); do one "$e" "$item" "$1" "$2"; done >"$WORK/runs"
    printf '%10s /%6s ms' "$(cut -d' ' -f1 "$WORK/runs" | median)" "$(cut -d' ' -f2 "$WORK/runs" | median)"
    [ -n "${PERCENTILES:-}" ] && printf ' (process p90/max %s)' "$(cut -d' ' -f2 "$WORK/runs" | p90_max)"
  done
  echo
done
