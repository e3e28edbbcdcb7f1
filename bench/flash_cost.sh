#!/usr/bin/env bash
# What a Flash movie costs, measured in one run under Xvfb (report only, no
# limits checked):
#   - from the movie's load to its first drawn frame, cold (the first movie
#     after the saver's start) and warm (the same movie the next time);
#   - PSS of the Flash player and its web engine's processes while it plays;
#   - CPU of those processes over 5 s of a trivial movie (% of one core);
#   - RSS and start time (start to the first picture on the screen) of a
#     saver without Flash, for this build and, when given, another engine.
#
#   bench/flash_cost.sh BUILD_DIR [OTHER_ENGINE]
set -euo pipefail
B=$(cd "${1:?usage: flash_cost.sh BUILD_DIR [OTHER_ENGINE]}" && pwd)
OTHER=${2:-}
source "$(dirname "$0")/xvfb_work.sh" 1280x720
probe="$B/tests/e2e/x11_probe"
now_ms() { date +%s%3N; }

convert -size 64x48 xc:#ff0000 "$WORK/red.png"
"$B/tools/swfgen/lanternslide-swfgen" "$WORK/movie.swf" --size 640x480 --fps 30 --frames 300
pack() { "$B/tools/pack/lanternslide-pack" --engine "$1" -o "$2" --set Seconds=3 --set Stretch=1 \
           --string Effect= --set ExitKeyboard=1 "${@:3}" >/dev/null; }

# Sums a /proc/PID/smaps_rollup field (kB) over a process group.
group_kb() { local sum=0 p; for p in $(pgrep -g "$1"); do
  sum=$((sum + $(awk -v f="$2:" '$1 == f { print $2 }' "/proc/$p/smaps_rollup" 2>/dev/null || echo 0))); done
  echo "$sum"; }
group_ticks() { local sum=0 p; for p in $(pgrep -g "$1"); do
  sum=$((sum + $(awk '{ print $14 + $15 }' "/proc/$p/stat" 2>/dev/null || echo 0))); done; echo "$sum"; }

# --- Flash: picture 3 s, movie (10 s, Duration 12), picture, movie again.
pack "$B/bin/lanternslide" "$WORK/flash-saver" --item "$WORK/red.png" \
  --item "$WORK/movie.swf" --item-set SizeMode=2 --item-set Duration=12
LANTERNSLIDE_TRACE="$WORK/trace" "$WORK/flash-saver" /s & saver=$!; PIDS+=($saver)
for _ in $(seq 300); do grep -q "first frame" "$WORK/trace" 2>/dev/null && break; sleep 0.1; done
helper=$(pgrep -P "$saver" -f lanternslide-flashplayer)
sleep 2
pss=$(group_kb "$helper" Pss)
t0=$(group_ticks "$helper"); sleep 5; t1=$(group_ticks "$helper")
hz=$(getconf CLK_TCK)
for _ in $(seq 400); do [ "$(grep -c 'first frame' "$WORK/trace")" -ge 2 ] && break; sleep 0.1; done
kill "$saver"; wait "$saver" 2>/dev/null || true
frames=$(grep -o 'first frame after [0-9]* ms' "$WORK/trace" | grep -o '[0-9]*' | tr '\n' ' ')
echo "flash: first drawn frame after load (ms), first and second showing: $frames"
echo "flash: player PSS while playing: $((pss / 1024)) MB over $(pgrep -g "$helper" 2>/dev/null | wc -l) live processes at the end"
echo "flash: player CPU over 5 s: $(( (t1 - t0) * 100 / hz / 5 )) % of a core"

# --- No Flash: start time to the first picture, RSS after 3 s.
no_flash() {
  pack "$1" "$WORK/plain-saver" --item "$WORK/red.png" --item "$WORK/red.png"
  local start pid
  start=$(now_ms)
  "$WORK/plain-saver" /s & pid=$!; PIDS+=($pid)
  for _ in $(seq 200); do [ "$("$probe" pixels 640 360)" = FF0000 ] && break; sleep 0.02; done
  local shown=$(( $(now_ms) - start ))
  sleep 3
  echo "$2: saver without Flash: first picture after $shown ms, RSS $(awk '/^VmRSS/ { print $2 }' /proc/$pid/status) kB," \
       "children: $(pgrep -P "$pid" | wc -l)"
  kill "$pid"; wait "$pid" 2>/dev/null || true
}
no_flash "$B/bin/lanternslide" "this build"
[ -z "$OTHER" ] || no_flash "$OTHER" "other engine"
