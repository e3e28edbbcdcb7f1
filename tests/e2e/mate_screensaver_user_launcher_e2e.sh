#!/usr/bin/env bash
# A saver installed for the user alone (`lanternslide-pack --install`, no
# --system) runs under the real mate-screensaver daemon through
# lanternslide-user-saver, which is installed where the daemon starts
# programs from (/usr/libexec/xscreensaver). A private mount namespace puts a
# folder holding the launcher over /usr/libexec/xscreensaver, so nothing of
# the machine changes. The theme's Exec names the launcher and the saver;
# the screen shows the saver's picture, the saver runs in the launcher's
# place (the daemon's own child), and --deactivate ends it; the preferences
# preview it; --uninstall removes the user's files. Needs root (for the namespace).
if [ -z "${LS_IN_NAMESPACE:-}" ]; then
  command -v mate-screensaver >/dev/null || { echo "SKIP: mate-screensaver is not installed"; exit 77; }
fi
source "$(dirname "$0")/namespace.sh"
in_private_mount_namespace "$0" "$@"
set -euo pipefail
source "$(dirname "$0")/lib.sh"
: "${WORK:?lib.sh sets WORK}"
: "${LS_PACK:?LS_PACK names lanternslide-pack}"
: "${LS_USER_SAVER:?LS_USER_SAVER names lanternslide-user-saver}"
SHOTS=${LS_SHOTS:-$WORK}
launcher=/usr/libexec/xscreensaver/lanternslide-user-saver

# The launcher installed as the package installs it, in the namespace only.
mkdir -p "$WORK/hacks"
install -m 0755 "$LS_USER_SAVER" "$WORK/hacks/lanternslide-user-saver"
mount --bind "$WORK/hacks" /usr/libexec/xscreensaver

start_xvfb 640x480
export HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/home/.config" XDG_DATA_HOME="$WORK/home/.local/share"
export XDG_CURRENT_DESKTOP=MATE
mkdir -p "$HOME"
convert -size 160x120 xc:#c00000 -fill yellow -draw "rectangle 0,50 159,70" "$WORK/red.png"
"$LS_PACK" --engine "$LANTERNSLIDE" -o "$WORK/harbour" --string "Title=Harbour" \
  --set Seconds=5 --set Stretch=1 --string Effect= --item "$WORK/red.png" >/dev/null ||
  fail "lanternslide-pack failed"
"$LS_PACK" --install "$WORK/harbour" --hosts mate-screensaver >"$WORK/out" || fail "--install: $(cat "$WORK/out")"
cat "$WORK/out"
desktop="$XDG_DATA_HOME/applications/screensavers/lanternslide-harbour.desktop"
saver="$XDG_DATA_HOME/lanternslide/savers/lanternslide-harbour"
desktop-file-validate --no-hints "$desktop" || fail "desktop-file-validate: $(cat "$desktop")"
grep -qx "Exec=$launcher harbour --root" "$desktop" || fail "Exec: $(cat "$desktop")"
grep -qx "TryExec=$launcher" "$desktop" || fail "TryExec: $(cat "$desktop")"
grep -q "run it through $launcher" "$WORK/out" || fail "no word about the launcher"
! grep -q "note:" "$WORK/out" || fail "the note about the hosts' folders, with the launcher installed"

eval "$(dbus-launch --sh-syntax)"
PIDS+=("$DBUS_SESSION_BUS_PID")
gsettings set org.mate.screensaver mode single
gsettings set org.mate.screensaver themes "['screensavers-lanternslide-harbour']"
gsettings set org.mate.screensaver lock-enabled false
mate-screensaver --no-daemon --debug >"$WORK/daemon.log" 2>&1 &
daemon=$!
PIDS+=("$daemon")
wait_for mate-screensaver-command --query >/dev/null 2>&1 || fail "the daemon did not start: $(tail "$WORK/daemon.log")"
mate-screensaver-command --activate >/dev/null

# The launcher gave its process to the saver: the daemon's child runs the
# user's copy with --root.
saver_pid() { pgrep -f "^$saver --root" | head -1; }
saver_runs() { [ -n "$(saver_pid)" ]; }
saver_gone() { [ -z "$(saver_pid)" ]; }
wait_for saver_runs || fail "no saver started: $(grep -i -E 'job|command' "$WORK/daemon.log" | tail)"
[ "$(ps -o ppid= -p "$(saver_pid)" | tr -d ' ')" = "$daemon" ] || fail "the saver is not the daemon's own child"
[ "$(readlink "/proc/$(saver_pid)/exe")" = "$saver" ] || fail "runs $(readlink "/proc/$(saver_pid)/exe")"
# The picture stretched over the screen: red with its yellow band.
shows() { [ "$("$LS_PROBE" pixels 320 100 320 240 | tr '\n' ' ')" = "$1 " ]; }
wait_for shows "C00000 FFFF00" || fail "no red picture: $("$LS_PROBE" pixels 320 100 320 240 | tr '\n' ' ')"
import -window root "$SHOTS/mate-screensaver-user.png"

mate-screensaver-command --deactivate >/dev/null
wait_for saver_gone || fail "the saver still runs after --deactivate"
mate-screensaver-command --exit >/dev/null 2>&1 || true

# Its preferences preview it through the launcher too (the window sits at
# 0,0 without a window manager).
mate-screensaver-preferences >"$WORK/prefs.log" 2>&1 &
PIDS+=($!)
wait_for xdotool search --name "Screensaver Preferences" >/dev/null || fail "no preferences window: $(cat "$WORK/prefs.log")"
wait_for pixel_is 375 100 C00000 || fail "the preview pane shows $(pixel 375 100)"
import -window root "$SHOTS/mate-screensaver-user-preferences.png"
kill "${PIDS[-1]}"
wait_for saver_gone || fail "the preview's saver still runs after the preferences closed"

"$LS_PACK" --uninstall harbour >"$WORK/out" || fail "--uninstall: $(cat "$WORK/out")"
cat "$WORK/out"
[ -z "$(find "$XDG_DATA_HOME" -type f)" ] || fail "uninstall left $(find "$XDG_DATA_HOME" -type f)"
[ -x "$WORK/hacks/lanternslide-user-saver" ] || fail "--uninstall removed the launcher"
echo PASS
