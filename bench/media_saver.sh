#!/usr/bin/env bash
# The saver with media, measured as a whole under an Xvfb of its own:
#  1. CPU time of a 10-second video clip played by the saver (one video item,
#     so it fills the show) against mpv itself on the same file, in pairs;
#  2. the time from a video item's start (the picture before it leaves the
#     screen) to the clip's first frame, read at the screen centre, and the
#     player's own count from the start of the clip's load to its first
#     frame (the trace's "Video first frame after N ms");
#  3. resident memory of a saver showing one picture with music against the
#     same saver without, in pairs.
# Needs the mpv program (not a build dependency), ffmpeg, sox, and a build
# with the real-window tests (x11_probe).
#
#   bench/media_saver.sh [BUILD] [PAIRS]      BUILD=build, PAIRS=3 by default
set -euo pipefail
BUILD=${1:-build}
PAIRS=${2:-3}
BIN=$(realpath "$BUILD/bin/lanternslide")
PACK=$(realpath "$BUILD/tools/pack/lanternslide-pack")
PROBE=$(realpath "$BUILD/tests/e2e/x11_probe")
for tool in mpv ffmpeg sox convert Xvfb; do
  command -v "$tool" >/dev/null || { echo "media_saver: needs $tool" >&2; exit 1; }
done
source "$(dirname "$0")/xvfb_work.sh" 1280x720

ffmpeg -nostdin -loglevel error -f lavfi -i testsrc=size=640x480:rate=25:duration=10 \
  -f lavfi -i sine=frequency=440:duration=10 -c:v wmv2 -b:v 2M -c:a wmav2 "$WORK/clip.wmv"
ffmpeg -nostdin -loglevel error -f lavfi -i testsrc=size=1280x720:rate=30:duration=10 \
  -f lavfi -i sine=frequency=440:duration=10 -c:v libx264 -pix_fmt yuv420p -c:a aac "$WORK/clip.mp4"

ticks=$(getconf CLK_TCK)
cpu_of() { awk -v t="$ticks" '{ printf "%.2f", ($14 + $15) / t }' "/proc/$1/stat"; }
rss_of() { awk '/^VmRSS/ { print $2 }' "/proc/$1/status"; }

echo "CPU seconds over a 10 s clip (saver: 10 s of its run; mpv: the whole clip)"
printf '%-10s %4s %10s %10s %7s\n' clip pair saver_cpu mpv_cpu ratio
for clip in clip.wmv clip.mp4; do
  "$PACK" --engine "$BIN" -o "$WORK/saver" --set ExitKeyboard=1 --set ExitMouseMove=0 \
    --item "$WORK/$clip" --item-set SizeMode=2 >/dev/null
  for pair in $(seq 1 "$PAIRS"); do
    "$WORK/saver" /s 2>/dev/null &
    saver=$!
    sleep 10
    saver_cpu=$(cpu_of $saver)
    kill $saver; wait $saver 2>/dev/null || true
    /usr/bin/time -f "%U %S" -o "$WORK/time" mpv --no-config --really-quiet --vo=x11 --ao=null \
      --geometry=1280x720+0+0 "$WORK/$clip" >/dev/null 2>&1
    mpv_cpu=$(awk '{ printf "%.2f", $1 + $2 }' "$WORK/time")
    awk -v c="$clip" -v p="$pair" -v s="$saver_cpu" -v m="$mpv_cpu" \
      'BEGIN { printf "%-10s %4s %10s %10s %7.2f\n", c, p, s, m, s / m }'
  done
done

echo
echo "A video item's first frame (ms after the picture before it leaves the screen)"
ffmpeg -nostdin -loglevel error -f lavfi -i color=c=0x00ff00:size=320x240:rate=25:duration=3 \
  -c:v mpeg4 -pix_fmt yuv420p "$WORK/green.avi"
convert -size 64x48 xc:#ff0000 "$WORK/red.png"
"$PACK" --engine "$BIN" -o "$WORK/saver" --set Seconds=1 --set DisplayOrder=0 --set Stretch=1 \
  --string Effect= --set ExitMouseMove=0 --set BackColor1=#000080 --set BackColor2=#000080 \
  --item "$WORK/red.png" --item "$WORK/green.avi" --item-set SizeMode=2 >/dev/null
printf '%-4s %12s %12s\n' run first_frame from_load
for run in $(seq 1 $((PAIRS * 2))); do
  "$PROBE" watch 640 360 6000 >"$WORK/watch" &
  watch=$!
  rm -f "$WORK/trace"
  LANTERNSLIDE_TRACE="$WORK/trace" "$WORK/saver" /s 2>/dev/null &
  saver=$!
  wait $watch
  kill $saver; wait $saver 2>/dev/null || true
  load=$(sed -n 's/.*Video first frame after \([0-9]*\) ms.*/\1/p' "$WORK/trace" | head -1)
  awk -v run="$run" -v load="${load:-none}" '$2 == "FF0000" { red = 1; next }
    red && !gone { gone = $1 }
    gone && !frame && substr($2, 1, 2) == "00" && substr($2, 3, 2) >= "C8" { frame = $1 }
    END { if (frame) printf "%-4s %12.1f %12s\n", run, frame - gone, load; else printf "%-4s %12s %12s\n", run, "none", load }' "$WORK/watch"
done

echo
echo "Resident memory (KiB) 5 s into a show of one picture, without and with music"
convert -size 640x480 xc:#3070b0 "$WORK/pic.png"
sox -n -r 44100 "$WORK/tune.wav" synth 30 sine 440
printf 'MThd\0\0\0\6\0\0\0\1\1\340MTrk\0\0\0\15\0\220\105\120\207\100\200\105\0\0\377\57\0' >"$WORK/tune.mid"
common=(--engine "$BIN" --set ExitKeyboard=1 --set ExitMouseMove=0 --item "$WORK/pic.png")
"$PACK" "${common[@]}" -o "$WORK/silent" >/dev/null
"$PACK" "${common[@]}" -o "$WORK/wav" --music "$WORK/tune.wav" >/dev/null
"$PACK" "${common[@]}" -o "$WORK/midi" --music "$WORK/tune.mid" --set Loop=1 >/dev/null
printf '%-8s %4s %10s\n' saver pair rss_kib
for pair in $(seq 1 "$PAIRS"); do
  for saver in silent wav midi; do
    "$WORK/$saver" /s 2>/dev/null &
    pid=$!
    sleep 5
    printf '%-8s %4s %10s\n' "$saver" "$pair" "$(rss_of $pid)"
    kill $pid; wait $pid 2>/dev/null || true
  done
done
