#!/usr/bin/env bash
# Start to first picture and peak memory of a saver whose one item is a
# 24-megapixel JPEG, stored plain and stored compressed, under Xvfb
# 1920x1080, paired for one or two engines (e.g. this build against an
# older one):
#
#   bench/saver_first_picture.sh BUILD_DIR [OTHER_ENGINE]
#
# The window probe watches the screen's centre; the first picture is the
# first colour there other than the saver's blue background. A key then
# ends the saver; /usr/bin/time gives its peak resident size. Prints the
# median of RUNS runs (default 5) per case.
set -euo pipefail
BUILD=${1:?BUILD_DIR}
ENGINES=("$BUILD/bin/lanternslide")
[ -n "${2:-}" ] && ENGINES+=("$2")
RUNS=${RUNS:-5}
PACK="$BUILD/tools/pack/lanternslide-pack"
PROBE="$BUILD/tests/e2e/x11_probe"
PICS=/tmp/lanternslide-first-bench
ELEPHANTS=/usr/share/backgrounds/mate/abstract/Elephants_5640x3172.jpg   # 17.9 MP
mkdir -p "$PICS"
[ -e "$PICS/24mp.jpg" ] || vips resize "$ELEPHANTS" "$PICS/24mp.jpg[Q=90,interlace=false]" 1.16

source "$(dirname "$0")/xvfb_work.sh" 1920x1080

now() { date +%s%N; }
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

# one ENGINE COMPRESS(yes|no): prints "MS KB" (first picture, peak RSS).
one() {
  local engine=$1 compress=$2 saver="$WORK/saver-$(basename "$1")-$2"
  [ -e "$saver" ] || "$PACK" --engine "$engine" -o "$saver" --set Seconds=30 --set Stretch=0 --string Effect= \
    --set ExitKeyboard=1 --set BackColor1=#0000FF --item "$PICS/24mp.jpg" --item-set "compress=$compress" >/dev/null
  "$PROBE" watch 960 540 15000 >"$WORK/watch" &
  local watch=$!
  until [ -s "$WORK/watch" ]; do sleep 0.001; done
  local w0 s0
  w0=$(now)
  sleep 0.3
  s0=$(now)
  /usr/bin/time -f %M -o "$WORK/rss" "$saver" /s &
  local pid=$!
  # The first colour after the blue background.
  until awk '$2 != "0000FF" && NR > 1 && seen { found = 1 } $2 == "0000FF" { seen = 1 } END { exit !found }' \
    "$WORK/watch"; do sleep 0.01; done
  sleep 0.3
  xdotool key space
  wait "$pid" || true
  kill "$watch" 2>/dev/null || true
  wait "$watch" 2>/dev/null || true
  local offset=$(((s0 - w0) / 1000000))
  awk -v off="$offset" -v kb="$(cat "$WORK/rss")" \
    '$2 == "0000FF" { seen = 1; next } seen { printf "%d %d\n", $1 - off, kb; exit }' "$WORK/watch"
}

printf '%-28s' "case"; for i in "${!ENGINES[@]}"; do printf '%24s' "engine $((i + 1))"; done; echo
for i in "${!ENGINES[@]}"; do echo "engine $((i + 1)): ${ENGINES[$i]}"; done
for compress in no yes; do
  printf '%-28s' "24 MP JPEG, compress=$compress"
  for e in "${ENGINES[@]}"; do
    : >"$WORK/runs"
    for _ in $(seq "$RUNS"); do one "$e" "$compress" >>"$WORK/runs"; done
    printf '%10s ms %8s KB' "$(cut -d' ' -f1 "$WORK/runs" | median)" "$(cut -d' ' -f2 "$WORK/runs" | median)"
  done
  echo
done
