#!/usr/bin/env bash
# Two savers of one user started at the same moment, each inside its own host
# window on one display (as a host starts one process per monitor), each
# packed with two solid pictures of the same type, so that both extract to
# the same temporary file name: over ten rounds each shows its own first
# picture first (never the other's, never its own second one), each has its
# own temporary folder while they run, and after SIGTERM both exit with
# status 0 and leave no temporary folder behind.
source "$(dirname "$0")/lib.sh"
: "${LS_PACK:?LS_PACK names lanternslide-pack}"
start_xvfb 640x240

# pack NAME FIRST SECOND: a saver showing FIRST, then SECOND (RRGGBB), 3 s each.
pack() {
  convert -size 64x48 "xc:#$2" "$WORK/$1-first.png"
  convert -size 64x48 "xc:#$3" "$WORK/$1-second.png"
  "$LS_PACK" --engine "$LANTERNSLIDE" -o "$WORK/$1" --string "Title=$1" \
    --set Seconds=3 --set DisplayOrder=0 --set Stretch=1 --string Effect= --set BackColor1=#000000 \
    --item "$WORK/$1-first.png" --item "$WORK/$1-second.png" >/dev/null || fail "lanternslide-pack failed for $1"
}
pack left FF0000 FFFF00
pack right 0000FF 00FFFF

# Two host windows side by side.
start_host_at() {  # W H RRGGBB X Y NAME: sets <NAME>_ID
  "$LS_PROBE" host "$1" "$2" "$3" "$4" "$5" >"$WORK/$6.id" &
  PIDS+=($!)
  wait_for test -s "$WORK/$6.id" || fail "host window $6 did not start"
  printf -v "${6}_ID" '%s' "$(head -1 "$WORK/$6.id")"
}
start_host_at 300 200 808080 0 0 hostL
start_host_at 300 200 808080 320 0 hostR
wait_for pixel_is 150 100 808080 || fail "left host not drawn"
wait_for pixel_is 470 100 808080 || fail "right host not drawn"

for round in $(seq 1 10); do
  spawn "$WORK/left" --window-id "$hostL_ID"
  left=$!
  spawn "$WORK/right" --window-id "$hostR_ID"
  right=$!

  # The first picture each window shows, read in one capture for both.
  firstL= firstR=
  for i in $(seq 1 300); do
    shot=$("$LS_PROBE" pixels 150 100 470 100 | tr '\n' ' ')
    l=${shot%% *} r=${shot#* }
    r=${r%% *}
    case "$l" in 808080|000000) ;; *) [ -z "$firstL" ] && firstL=$l ;; esac
    case "$r" in 808080|000000) ;; *) [ -z "$firstR" ] && firstR=$r ;; esac
    [ -n "$firstL" ] && [ -n "$firstR" ] && break
    sleep 0.05
  done
  [ "$firstL" = FF0000 ] || fail "round $round: the left saver showed ${firstL:-nothing} first"
  [ "$firstR" = 0000FF ] || fail "round $round: the right saver showed ${firstR:-nothing} first"
  folders=$(ls -A "$XDG_RUNTIME_DIR/lanternslide" | wc -l)
  [ "$folders" -eq 2 ] || fail "round $round: $folders temporary folders while both run"

  kill -TERM "$left" "$right"
  for pid in "$left" "$right"; do
    status=0
    wait_exit "$pid" || status=$?
    [ "$status" -eq 0 ] || fail "round $round: SIGTERM, status $status"
  done
  temp_folder_empty || fail "round $round: left behind: $(ls -A "$XDG_RUNTIME_DIR/lanternslide")"
  # The hosts show their own colour again before the next round.
  wait_for pixel_is 150 100 808080 || fail "round $round: left host not uncovered"
  wait_for pixel_is 470 100 808080 || fail "round $round: right host not uncovered"
done
echo PASS
