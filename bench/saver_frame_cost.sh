#!/usr/bin/env bash
# What a transition frame costs the saver in its real window under Xvfb,
# against the effect's own cost, paired for one or two engines (e.g. this
# build against an older one):
#
#   bench/saver_frame_cost.sh BUILD_DIR [OTHER_ENGINE]
#
# For each screen size and effect a saver with two full-screen pictures
# (display time 1 s, speed SPEED, default 6) runs CYCLES item changes
# (default 3) with that effect and the same number without one (effect 0: a
# plain copy). The difference of the saver's CPU time (utime + stime), over
# the frames the effect draws, is the saver's CPU per shown frame; the
# difference of the wall times over the frames is the frame time (the frame
# interval is 9 ms), and that of the X server's processor time its cost of
# a frame (reading the frame's rectangles into the screen). Item changes are
# seen in the trace ("Loading from file").
#
# The effect's own cost is the processor time per frame of lanternslide-fx
# --bench, which draws the same frames of the same pictures straight into a
# picture as the saver draws into its window, with nothing else: once back to
# back ("hot": the pictures stay in the cache from one frame to the next) and
# once at the frame pace (--paced), as in the window, where every frame finds
# the pictures out of the cache. The saver's cost is given as a multiple of
# each. The drawing column is the processor time of the saver's transition
# threads and their row helpers alone (the effect drawing into the window's
# shared picture and handing each frame to the X server), against the paced
# cost: what the rest of the saver costs per frame is the difference to the
# cpu column.
#
# Report only: nothing is checked. The machine's load is printed; on a shared
# machine run it twice.
set -euo pipefail
BUILD=$(cd "${1:?usage: saver_frame_cost.sh BUILD_DIR [OTHER_ENGINE]}" && pwd)
ENGINES=("$BUILD/bin/lanternslide")
[ -n "${2:-}" ] && ENGINES+=("$2")
SIZES=${SIZES:-"1920x1080 3840x2160"}
EFFECTS=${EFFECTS:-"115 112 9"}
SPEED=${SPEED:-6}
CYCLES=${CYCLES:-3}
PACK="$BUILD/tools/pack/lanternslide-pack"
FX="$BUILD/tools/fx/lanternslide-fx"
HZ=$(getconf CLK_TCK)

source "$(dirname "$0")/xvfb_work.sh" later

now_ms() { date +%s%3N; }
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
loads() { if [ -f "$1" ]; then grep -c "Loading from file" "$1" || true; else echo 0; fi; }

# note_transition_runtimes PID: keeps in RUNTIME the latest processor time
# (ns) of each of the process's transition threads and their row helpers;
# polled every 50 ms, so a thread's last few frames before it ends may be
# missed (about 1 % of a transition's time).
declare -A RUNTIME
note_transition_runtimes() {
  local task name ns
  for task in /proc/"$1"/task/*; do
    read -r name 2>/dev/null <"$task/comm" || continue
    case $name in ls-transition | ls-rows) ;; *) continue ;; esac
    read -r ns _ 2>/dev/null <"$task/schedstat" && RUNTIME[${task##*/}]=$ns || true
  done
}

# frames_for W: the speed rule's frame count for the window width.
frames_for() {
  case $1 in
    800) echo "800 600 400 200 100 60 40 20 8 4" | cut -d' ' -f"$SPEED" ;;
    1024) echo "1024 768 400 256 128 64 32 16 8 4" | cut -d' ' -f"$SPEED" ;;
    *) echo $(( ($1 / SPEED) / 4 * 4 )) ;;
  esac
}

# run ENGINE EFFECT: prints "CPU_MS WALL_MS XCPU_MS DRAW_MS" (the saver's and
# the X server's processor time, and that of the saver's transition threads
# and row helpers) over CYCLES item changes, from the second change on (the
# first item and the start are left out).
run() {
  local engine=$1 effect=$2 saver="$WORK/saver"
  "$PACK" --engine "$engine" -o "$saver" --no-check --set Seconds=1 --set Stretch=1 --set Loop=1 \
    --set EffectSpeed="$SPEED" --string Effect="$effect" --set ExitKeyboard=1 \
    --item "$WORK/a.png" --item "$WORK/b.png" >/dev/null
  LANTERNSLIDE_TRACE="$WORK/trace" "$saver" /s >/dev/null 2>&1 &
  local pid=$! n t0 c0 x0
  PIDS+=("$pid")
  until [ "$(loads "$WORK/trace")" -ge 2 ]; do sleep 0.02; done
  t0=$(now_ms); c0=$(ticks "$pid"); x0=$(ticks "$XVFB")
  RUNTIME=()
  until [ "$(loads "$WORK/trace")" -ge $((2 + CYCLES)) ]; do
    note_transition_runtimes "$pid"
    sleep 0.05  # seldom: the bench's own polling takes processor time from the frames
  done
  local draw=0 ns
  for ns in "${RUNTIME[@]}"; do draw=$((draw + ns)); done
  echo "$(( ($(ticks "$pid") - c0) * 1000 / HZ )) $(( $(now_ms) - t0 )) $(( ($(ticks "$XVFB") - x0) * 1000 / HZ )) $((draw / 1000000))"
  kill "$pid"; wait "$pid" 2>/dev/null || true
  rm -f "$WORK/trace"
}

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg); $(nproc) cores; speed $SPEED, $CYCLES item changes per run"
for i in "${!ENGINES[@]}"; do echo "engine $((i + 1)): ${ENGINES[$i]}"; done
printf '%-10s %-34s %7s %9s %9s' size effect frames "fx hot" "fx paced"
for i in "${!ENGINES[@]}"; do printf ' | %-68s' "engine $((i + 1)): cpu ms/f (x hot, x paced), drawing ms/f (x paced), frame ms, X ms/f"; done
echo
for size in $SIZES; do
  w=${size%x*} h=${size#*x}
  start_xvfb "$size"
  convert -size "$size" gradient:red-blue "$WORK/a.png"
  convert -size "$size" pattern:checkerboard -fill yellow -colorize 30 "$WORK/b.png"
  n=$(frames_for "$w")
  for effect in $EFFECTS; do
    fx() {
      "$FX" --bench "$@" --effect "$effect" --size "$size" --frames "$n" \
        --old "$WORK/a.png" --new "$WORK/b.png" | awk '/^frames/ { print $2, $(NF - 3) }'
    }
    read -r frames fxms < <(fx)
    read -r _ fxpaced < <(fx --paced)
    name=$("$FX" --list | awk -v e="$effect" '$1 == e { $1 = ""; sub(/ +[a-z]+ [0-9]+$/, ""); print substr($0, 2) }')
    printf '%-10s %-34s %7d %9.3f %9.3f' "$size" "$effect $name" "$frames" "$fxms" "$fxpaced"
    for engine in "${ENGINES[@]}"; do
      read -r cpu_e wall_e x_e draw_e < <(run "$engine" "$effect")
      read -r cpu_0 wall_0 x_0 _ < <(run "$engine" "")
      awk -v ce="$cpu_e" -v we="$wall_e" -v c0="$cpu_0" -v w0="$wall_0" -v xe="$x_e" -v x0="$x_0" \
        -v f="$frames" -v k="$CYCLES" -v hot="$fxms" -v paced="$fxpaced" -v de="$draw_e" \
        'BEGIN { cpu = (ce - c0) / (f * k); draw = de / (f * k)
                 printf " | %8.3f (%4.1fx, %4.1fx) %8.3f (%4.1fx) %9.2f %8.2f      ", cpu, cpu / hot,
                        cpu / paced, draw, draw / paced, (we - w0) / (f * k), (xe - x0) / (f * k) }'
    done
    echo
  done
  kill "$XVFB"; wait "$XVFB" 2>/dev/null || true
done
