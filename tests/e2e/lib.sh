# Shared pieces of the real-window tests. Source it; it starts nothing itself.
#   start_xvfb [WxH [OPTION...]]   starts Xvfb on a free display, exports DISPLAY
#   wait_for CMD...    retries CMD for up to 20 s, or $WAIT_S s when set (a hang
#                      guard, not a timing test)
#   pixel X Y          colour of a root-window pixel as RRGGBB
#   fail MESSAGE       prints and exits 1
# Every process started through spawn is killed when the script exits.
set -euo pipefail

: "${LS_BIN:?LS_BIN names the folder with lanternslide}"
: "${LS_PROBE:?LS_PROBE names the x11_probe helper}"
LANTERNSLIDE="$LS_BIN/lanternslide"

WORK=$(mktemp -d)
export XDG_RUNTIME_DIR="$WORK/run"   # a private temp folder per test
export XDG_CONFIG_HOME="$WORK/config"
mkdir -p -m 0700 "$XDG_RUNTIME_DIR"
PIDS=()

cleanup() {
  local pid
  for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$WORK"
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

# Runs a command in the background and remembers it for cleanup.
spawn() { "$@" & PIDS+=($!); }

start_xvfb() {
  local geometry=${1:-800x600}
  shift || true
  # Xvfb picks a free display number itself and writes it to fd 3, so tests
  # running side by side never share a server.
  Xvfb -displayfd 3 -noreset -nolisten tcp -br -screen 0 "${geometry}x24" "$@" \
    3>"$WORK/display" >"$WORK/xvfb.log" 2>&1 &
  PIDS+=($!)
  wait_for test -s "$WORK/display" || fail "Xvfb did not start: $(cat "$WORK/xvfb.log")"
  export DISPLAY=":$(head -1 "$WORK/display")"
  wait_for xdpyinfo >/dev/null 2>&1 || fail "Xvfb on $DISPLAY does not answer"
}

wait_for() {
  local i
  for i in $(seq 1 $((${WAIT_S:-20} * 10))); do
    if "$@"; then return 0; fi
    sleep 0.1
  done
  return 1
}

pixel() { "$LS_PROBE" pixels "$1" "$2"; }

# pixel_is X Y RRGGBB: true when the pixel has that colour.
pixel_is() { [ "$(pixel "$1" "$2")" = "$3" ]; }

# Waits until PID has ended; answers its exit status (124 when it did not end).
wait_exit() {
  local pid=$1 i
  for i in $(seq 1 200); do
    if ! kill -0 "$pid" 2>/dev/null; then
      local status=0
      wait "$pid" || status=$?
      return "$status"
    fi
    sleep 0.1
  done
  return 124
}

# make_saver OUT [options]: a saver built on the real engine (see make_saver.cpp).
make_saver() { "${LS_MAKE_SAVER:?}" "$LANTERNSLIDE" "$@"; }

# start_host W H RRGGBB: opens a host window at (0, 0); sets HOST_ID, HOST_PID.
start_host() {
  "$LS_PROBE" host "$1" "$2" "$3" >"$WORK/host.id" &
  HOST_PID=$!
  PIDS+=("$HOST_PID")
  wait_for test -s "$WORK/host.id" || fail "host window did not start"
  HOST_ID=$(head -1 "$WORK/host.id")
  wait_for pixel_is 1 1 "$3" || fail "host window not drawn"
}

# The per-user temp folder holds nothing (or is absent): every saver that ran
# has removed its own folder.
temp_folder_empty() { [ -z "$(ls -A "$XDG_RUNTIME_DIR/lanternslide" 2>/dev/null)" ]; }

# No file in any saver's temp folder (the folders themselves may still be
# there while their savers run).
no_temp_files() { [ -z "$(find "$XDG_RUNTIME_DIR/lanternslide" ! -type d 2>/dev/null)" ]; }

# The temp folder of the one saver running (its path on stdout).
saver_temp_dir() {
  local d
  for d in "$XDG_RUNTIME_DIR"/lanternslide/*/; do
    [ -d "$d" ] && { echo "${d%/}"; return 0; }
  done
  return 1
}
