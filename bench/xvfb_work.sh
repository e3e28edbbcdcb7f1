# Sourced by the whole-process benchmarks: a scratch folder WORK holding the
# saver's runtime and config folders, and an Xvfb of its own at the given
# size as DISPLAY; both go away when the script exits.
#
#   source "$(dirname "$0")/xvfb_work.sh" 1920x1080
WORK=$(mktemp -d)
export XDG_RUNTIME_DIR="$WORK/run" XDG_CONFIG_HOME="$WORK/config"
mkdir -p -m 0700 "$XDG_RUNTIME_DIR"
Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 "${1:?screen size}x24" 3>"$WORK/display" >/dev/null 2>&1 &
XVFB=$!
trap 'kill $XVFB 2>/dev/null; rm -rf "$WORK"' EXIT
for _ in $(seq 200); do [ -s "$WORK/display" ] && break; sleep 0.05; done
export DISPLAY=":$(head -1 "$WORK/display")"
