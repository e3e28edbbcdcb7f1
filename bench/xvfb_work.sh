# Sourced by the whole-process benchmarks: a scratch folder WORK holding the
# saver's runtime and config folders, and an Xvfb of its own at the given
# size as DISPLAY. Processes the bench starts in the background go into PIDS;
# they, the Xvfb and the folder go away when the script exits.
#
#   source "$(dirname "$0")/xvfb_work.sh" 1920x1080
#   source "$(dirname "$0")/xvfb_work.sh" later      # no display yet: start_xvfb SIZE
WORK=$(mktemp -d)
PIDS=()
trap 'for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$WORK"' EXIT
export XDG_RUNTIME_DIR="$WORK/run" XDG_CONFIG_HOME="$WORK/config"
mkdir -p -m 0700 "$XDG_RUNTIME_DIR"

# engine_tag ENGINE: a name part of its own for each engine path (paired
# engines are often both called lanternslide).
engine_tag() { printf '%s' "$1" | cksum | cut -d' ' -f1; }

# start_xvfb SIZE: a new Xvfb as DISPLAY, its process as XVFB.
start_xvfb() {
  rm -f "$WORK/display"
  Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 "${1:?screen size}x24" 3>"$WORK/display" >/dev/null 2>&1 &
  XVFB=$!
  PIDS+=("$XVFB")
  for _ in $(seq 200); do [ -s "$WORK/display" ] && break; sleep 0.05; done
  export DISPLAY=":$(head -1 "$WORK/display")"
}

[ "${1:?screen size, or later}" = later ] || start_xvfb "$1"
