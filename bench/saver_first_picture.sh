#!/usr/bin/env bash
# Start to first picture and peak memory of a saver whose one item is a
# 24-megapixel JPEG, stored plain and stored compressed, under Xvfb
# 1920x1080, paired for one or two engines (e.g. this build against an
# older one) and against an image viewer (feh, full screen, the picture
# zoomed to fit) showing the same picture:
#
#   bench/saver_first_picture.sh BUILD_DIR [OTHER_ENGINE]
#
# The window probe watches the screen's centre from before the launch; the
# first picture is the moment that pixel first takes the colour it shows
# when the program is ended (the saver's blue background and a viewer's
# empty window come before it). The saver is ended by a key, the viewer by
# SIGTERM; /usr/bin/time gives the peak resident size. Prints the median of
# RUNS runs (default 5) per case, and each engine's time over the viewer's.
# The machine's load average is printed with the results.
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

# first_frame SHOWN END CMD...: runs CMD under /usr/bin/time, waits until
# the shell test SHOWN (given the watch file) holds, ends it the END way
# (key|term) and prints "MS KB" (first picture, peak RSS).
first_frame() {
  local shown=$1 end=$2
  shift 2
  "$PROBE" watch 960 540 15000 >"$WORK/watch" &
  local watch=$!
  until [ -s "$WORK/watch" ]; do sleep 0.001; done
  local w0 s0 e0
  w0=$(now)
  sleep 0.3
  s0=$(now)
  /usr/bin/time -f %M -o "$WORK/rss" "$@" &
  local pid=$!
  until $shown "$WORK/watch"; do sleep 0.01; done
  sleep 0.3
  e0=$(now)
  if [ "$end" = key ]; then xdotool key space; else pkill -TERM -P "$pid" || true; fi
  wait "$pid" || true
  kill "$watch" 2>/dev/null || true
  wait "$watch" 2>/dev/null || true
  awk -v start=$(((s0 - w0) / 1000000)) -v end=$(((e0 - w0) / 1000000)) -v kb="$(tail -1 "$WORK/rss")" '
    $1 >= start && $1 < end { t[++n] = $1; c[n] = $2 }
    END { for (i = 1; i <= n; ++i) if (c[i] == c[n]) { printf "%d %d\n", t[i] - start, kb; exit } }' \
    "$WORK/watch"
}

# The saver: the first colour after its blue background.
saver_shown() {
  awk '$2 != "0000FF" && NR > 1 && seen { found = 1 } $2 == "0000FF" { seen = 1 } END { exit !found }' "$1"
}
# The viewer: a change since the launch, then a second without one.
viewer_shown() {
  [ "$(wc -l <"$1")" -ge 2 ] && [ -z "$(find "$1" -newermt '1 second ago')" ]
}

# one ENGINE COMPRESS(yes|no)
one() {
  local engine=$1 compress=$2 saver="$WORK/saver-$(engine_tag "$1")-$2"
  [ -e "$saver" ] || "$PACK" --engine "$engine" -o "$saver" --set Seconds=30 --set Stretch=0 --string Effect= \
    --set ExitKeyboard=1 --set BackColor1=#0000FF --item "$PICS/24mp.jpg" --item-set "compress=$compress" >/dev/null
  first_frame saver_shown key "$saver" /s
}

# cell RUNS-FILE: "MS ms KB KB" of the medians; sets CELL_MS.
cell() {
  CELL_MS=$(cut -d' ' -f1 "$1" | median)
  printf '%8s ms %8s KB' "$CELL_MS" "$(cut -d' ' -f2 "$1" | median)"
}

# Runs interleave the viewer and the savers, so that a busy moment of the
# machine weighs on all of them alike.
for _ in $(seq "$RUNS"); do
  first_frame viewer_shown term feh --fullscreen --auto-zoom --hide-pointer "$PICS/24mp.jpg" >>"$WORK/viewer"
  for i in "${!ENGINES[@]}"; do
    for compress in no yes; do one "${ENGINES[$i]}" "$compress" >>"$WORK/engine$i-$compress"; done
  done
done

printf '%-28s' "case"
for i in "${!ENGINES[@]}"; do printf '%22s %7s' "engine $((i + 1))" "/feh"; done
echo
for i in "${!ENGINES[@]}"; do echo "engine $((i + 1)): ${ENGINES[$i]}"; done
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-28s' "feh, full screen"
cell "$WORK/viewer"
echo
VIEWER_MS=$CELL_MS
for compress in no yes; do
  printf '%-28s' "24 MP JPEG, compress=$compress"
  for i in "${!ENGINES[@]}"; do
    cell "$WORK/engine$i-$compress"
    awk -v a="$CELL_MS" -v b="$VIEWER_MS" 'BEGIN { printf " %6.2fx", a / b }'
  done
  echo
done
