#!/usr/bin/env bash
# Start to first picture and peak memory of a saver whose one item is a
# 24-megapixel JPEG, stored plain and stored compressed, under Xvfb
# 1920x1080, paired for one or two engines (e.g. this build against an
# older one) and against an image viewer (feh, full screen, the picture
# zoomed to fit) showing the same picture:
#
#   bench/saver_first_picture.sh BUILD_DIR [OTHER_ENGINE]
#
# first_picture_probe launches each program itself and follows the screen's
# centre through the X server's damage reports: the first picture is the
# first moment that pixel takes the colour it keeps (the saver's blue
# background and a viewer's empty window come before it). Waiting costs no
# processor time, so the program measured has the machine to itself; the
# probe also gives its peak resident size. The saver is ended by a key, the
# viewer by SIGTERM. Runs interleave the programs, so that a busy moment of
# the machine weighs on all of them alike; prints the median of RUNS runs
# (default 5) per case, each engine's time over the viewer's, and the
# machine's load average before and after.
set -euo pipefail
BUILD=${1:?BUILD_DIR}
ENGINES=("$BUILD/bin/lanternslide")
[ -n "${2:-}" ] && ENGINES+=("$2")
RUNS=${RUNS:-5}
PACK="$BUILD/tools/pack/lanternslide-pack"
PROBE="$BUILD/bench/first_picture_probe"
PICS=/tmp/lanternslide-first-bench
ELEPHANTS=/usr/share/backgrounds/mate/abstract/Elephants_5640x3172.jpg   # 17.9 MP
mkdir -p "$PICS"
[ -e "$PICS/24mp.jpg" ] || vips resize "$ELEPHANTS" "$PICS/24mp.jpg[Q=90,interlace=false]" 1.16

source "$(dirname "$0")/xvfb_work.sh" 1920x1080
LOAD_BEFORE=$(cut -d' ' -f1-3 /proc/loadavg)

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

# first_picture END CMD...: "MS KB" of one launch; a second of an unchanged
# screen means the picture is complete.
first_picture() { "$PROBE" 960 540 1000 "$@"; }

# saver ENGINE COMPRESS(yes|no): the packed saver's file.
saver() {
  local file="$WORK/saver-$(engine_tag "$1")-$2"
  [ -e "$file" ] || "$PACK" --engine "$1" -o "$file" --set Seconds=30 --set Stretch=0 --string Effect= \
    --set ExitKeyboard=1 --set BackColor1=#0000FF --item "$PICS/24mp.jpg" --item-set "compress=$2" >/dev/null
  echo "$file"
}

for _ in $(seq "$RUNS"); do
  first_picture term feh --fullscreen --auto-zoom --hide-pointer "$PICS/24mp.jpg" >>"$WORK/viewer"
  for i in "${!ENGINES[@]}"; do
    for compress in no yes; do
      first_picture key "$(saver "${ENGINES[$i]}" "$compress")" /s >>"$WORK/engine$i-$compress"
    done
  done
done

# cell RUNS-FILE: "MS ms KB KB" of the medians; sets CELL_MS.
cell() {
  CELL_MS=$(cut -d' ' -f1 "$1" | median)
  printf '%8s ms %8s KB' "$CELL_MS" "$(cut -d' ' -f2 "$1" | median)"
}

printf '%-28s' "case"
for i in "${!ENGINES[@]}"; do printf '%22s %7s' "engine $((i + 1))" "/feh"; done
echo
for i in "${!ENGINES[@]}"; do echo "engine $((i + 1)): ${ENGINES[$i]}"; done
echo "load average: before $LOAD_BEFORE, after $(cut -d' ' -f1-3 /proc/loadavg)"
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
