#!/usr/bin/env bash
# A saver registered with `lanternslide-pack --install` runs under the real
# xscreensaver daemon: a private HOME with a ~/.xscreensaver of its own (every
# other line of it survives the install and the uninstall), the daemon
# selects the saver, the screen shows its two pictures in turn, and
# -deactivate ends our process: no process left, no temp files.
# xscreensaver runs no savers as root: run as root, the user's side of the
# test (install, daemon, uninstall) runs as nobody. Screenshots go to
# $LS_SHOTS when it is set.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
: "${WORK:?lib.sh sets WORK}"
: "${LS_PACK:?LS_PACK names lanternslide-pack}"
command -v xscreensaver >/dev/null || { echo "SKIP: xscreensaver is not installed"; exit 77; }
SHOTS=${LS_SHOTS:-$WORK}
start_xvfb 640x480

export HOME="$WORK/home"
export XDG_DATA_HOME="$HOME/.local/share"
mkdir -p "$HOME"

# Two pictures: red with a white band, blue with a yellow band.
convert -size 160x120 xc:#ff0000 -fill white -draw "rectangle 0,50 159,70" "$WORK/red.png"
convert -size 160x120 xc:#0000ff -fill yellow -draw "rectangle 70,0 90,119" "$WORK/blue.png"
"$LS_PACK" --engine "$LANTERNSLIDE" -o "$WORK/Summer Trip" \
  --string "Title=Summer \"trip\"" --set Seconds=1 --set DisplayOrder=0 --set Stretch=1 \
  --string Effect= --set BackColor1=#000000 \
  --item "$WORK/red.png" --item "$WORK/blue.png" >/dev/null || fail "lanternslide-pack failed"

cat >"$HOME/.xscreensaver" <<'EOF'
# XScreenSaver Preferences File
timeout:	0:30:00
lock:		False
splash:		False
fade:		False
unfade:		False
mode:		one
selected:	0

programs:								      \
				maze --root				    \n\
- GL: 				superquadrics --root			    \n\

pointerHysteresis:	10
EOF
cp "$HOME/.xscreensaver" "$WORK/original"

as_user=()
if [ "$(id -u)" -eq 0 ]; then
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups env XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR")
  chmod 711 "$WORK"
  chmod 644 "$WORK/Summer Trip"
  mkdir -p "$XDG_CONFIG_HOME"
  chown -R 65534:65534 "$HOME" "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME"
  # The probe, run as root, gets a runtime folder of its own.
  user_run="$XDG_RUNTIME_DIR"
  mkdir -m 0700 "$WORK/probe-run"
  export XDG_RUNTIME_DIR="$WORK/probe-run"
fi

"${as_user[@]}" "$LS_PACK" --install "$WORK/Summer Trip" --hosts xscreensaver >"$WORK/out" || fail "--install: $(cat "$WORK/out")"
cat "$WORK/out"
saver="$XDG_DATA_HOME/lanternslide/savers/lanternslide-summer-trip"
[ -x "$saver" ] || fail "no saver copy at $saver"
grep -qF "\"Summer trip\"  $saver --root" "$HOME/.xscreensaver" || fail "entry missing: $(cat "$HOME/.xscreensaver")"
diff <(grep -vF "$saver" "$HOME/.xscreensaver") "$WORK/original" || fail "other lines changed"
cmp -s "$HOME/.xscreensaver.bak" "$WORK/original" || fail "no backup of the previous file"

# Our entry is the third of the list (maze, superquadrics, ours).
"${as_user[@]}" xscreensaver -no-splash -verbose >"$WORK/daemon.log" 2>&1 &
PIDS+=($!)
wait_for xscreensaver-command -version >/dev/null 2>&1 || fail "the daemon did not start: $(cat "$WORK/daemon.log")"
xscreensaver-command -select 3 >/dev/null || fail "-select failed"

saver_pid() { pgrep -f "^$saver --root" | head -1; }
saver_runs() { [ -n "$(saver_pid)" ]; }
saver_gone() { [ -z "$(saver_pid)" ]; }
wait_for saver_runs || { cp "$WORK/daemon.log" "$SHOTS/" 2>/dev/null; fail "the daemon did not start the saver: $(tail -20 "$WORK/daemon.log")"; }
pid=$(saver_pid)

# Both pictures, stretched over the screen, each sampled at once at its
# top and its centre: red with its white band, then blue with its yellow band.
shows() { [ "$("$LS_PROBE" pixels 320 100 320 240 100 240 | tr '\n' ' ')" = "$1 " ]; }
wait_for shows "FF0000 FFFFFF FFFFFF" || fail "no red picture: $("$LS_PROBE" pixels 320 100 320 240 100 240 | tr "\n" " ")"
import -window root "$SHOTS/xscreensaver-red.png"
wait_for shows "FFFF00 FFFF00 0000FF" || fail "no blue picture: $("$LS_PROBE" pixels 320 100 320 240 100 240 | tr "\n" " ")"
import -window root "$SHOTS/xscreensaver-blue.png"

xscreensaver-command -deactivate >/dev/null || fail "-deactivate failed"
wait_for saver_gone || fail "the saver still runs after -deactivate"
# The daemon ends it with SIGTERM and does not wait for its status (the
# status after SIGTERM is checked by saver_host_e2e); a clean end leaves the
# temp folder empty.
wait_for grep -q "killing pid $pid " "$WORK/daemon.log" || fail "the daemon did not end the saver itself"
[ -z "$(ls -A "${user_run:-$XDG_RUNTIME_DIR}/lanternslide" 2>/dev/null)" ] || fail "files left: $(ls -R "${user_run:-$XDG_RUNTIME_DIR}/lanternslide")"

# Uninstall gives the list back as it was.
"${as_user[@]}" "$LS_PACK" --uninstall "Summer Trip" >"$WORK/out" || fail "--uninstall: $(cat "$WORK/out")"
cat "$WORK/out"
cmp -s "$HOME/.xscreensaver" "$WORK/original" || fail "uninstall left $(diff "$HOME/.xscreensaver" "$WORK/original")"
[ ! -e "$saver" ] || fail "the saver copy is still there"
status=0
"${as_user[@]}" "$LS_PACK" --uninstall "Summer Trip" >/dev/null || status=$?
[ "$status" -eq 1 ] || fail "a second uninstall answered $status"
echo PASS
