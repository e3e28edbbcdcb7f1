#!/usr/bin/env bash
# A saver registered system-wide with `lanternslide-pack --install --system`
# runs under the real mate-screensaver daemon. The install is staged below a
# private folder (--destdir); a private mount namespace puts its hack folder
# over /usr/libexec/xscreensaver (mate-screensaver runs savers only from its
# own folders), so nothing of the machine changes. A private HOME and D-Bus
# session; the .desktop file passes desktop-file-validate; the daemon finds
# the theme by its id, the screen shows the saver's picture, and
# --deactivate ends our process cleanly; the preferences list it by its
# title and preview it. Needs root (for the namespace).
if [ -z "${LS_IN_NAMESPACE:-}" ]; then
  command -v mate-screensaver >/dev/null || { echo "SKIP: mate-screensaver is not installed"; exit 77; }
fi
source "$(dirname "$0")/namespace.sh"
in_private_mount_namespace "$0" "$@"
set -euo pipefail
source "$(dirname "$0")/lib.sh"
: "${WORK:?lib.sh sets WORK}"
: "${LS_PACK:?LS_PACK names lanternslide-pack}"
SHOTS=${LS_SHOTS:-$WORK}
start_xvfb 640x480

convert -size 160x120 xc:#00c000 -fill white -draw "rectangle 0,50 159,70" "$WORK/green.png"
"$LS_PACK" --engine "$LANTERNSLIDE" -o "$WORK/garden" --string "Title=Garden & pond" \
  --set Seconds=5 --set Stretch=1 --string Effect= --item "$WORK/green.png" >/dev/null ||
  fail "lanternslide-pack failed"

ROOT="$WORK/root"
"$LS_PACK" --install "$WORK/garden" --system --destdir "$ROOT" \
  --hosts mate-screensaver,xfce4-screensaver >"$WORK/out" || fail "--install: $(cat "$WORK/out")"
cat "$WORK/out"
desktop="$ROOT/usr/share/applications/screensavers/lanternslide-garden.desktop"
desktop-file-validate --no-hints "$desktop" || fail "desktop-file-validate"
grep -qx "Name=Garden & pond" "$desktop" || fail "title: $(cat "$desktop")"
grep -qx "Icon=/usr/share/pixmaps/lanternslide-garden.png" "$desktop" || fail "icon: $(cat "$desktop")"
[ -s "$ROOT/usr/share/pixmaps/lanternslide-garden.png" ] || fail "no preview picture"

mount --bind "$ROOT/usr/libexec/xscreensaver" /usr/libexec/xscreensaver
export HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/home/.config" XDG_DATA_HOME="$WORK/home/.local/share"
export XDG_DATA_DIRS="$ROOT/usr/share:/usr/share" XDG_CURRENT_DESKTOP=MATE
mkdir -p "$HOME"
eval "$(dbus-launch --sh-syntax)"
PIDS+=("$DBUS_SESSION_BUS_PID")
gsettings set org.mate.screensaver mode single
gsettings set org.mate.screensaver themes "['screensavers-lanternslide-garden']"
gsettings set org.mate.screensaver lock-enabled false
mate-screensaver --no-daemon --debug >"$WORK/daemon.log" 2>&1 &
PIDS+=($!)
wait_for mate-screensaver-command --query >/dev/null 2>&1 || fail "the daemon did not start: $(tail "$WORK/daemon.log")"
mate-screensaver-command --activate >/dev/null

saver=/usr/libexec/xscreensaver/lanternslide-garden
saver_pid() { pgrep -f "^$saver --root" | head -1; }
saver_runs() { [ -n "$(saver_pid)" ]; }
saver_gone() { [ -z "$(saver_pid)" ]; }
wait_for saver_runs || fail "no saver started: $(grep -i -E 'job|command' "$WORK/daemon.log" | tail)"
# The picture stretched over the screen: green with its white band.
shows() { [ "$("$LS_PROBE" pixels 320 100 320 240 | tr '\n' ' ')" = "$1 " ]; }
wait_for shows "00C000 FFFFFF" || fail "no green picture: $("$LS_PROBE" pixels 320 100 320 240 | tr '\n' ' ')"
import -window root "$SHOTS/mate-screensaver.png"

mate-screensaver-command --deactivate >/dev/null
wait_for saver_gone || fail "the saver still runs after --deactivate"
temp_folder_empty || fail "files left: $(ls -R "$XDG_RUNTIME_DIR/lanternslide")"
mate-screensaver-command --exit >/dev/null 2>&1 || true

# Its preferences list the saver by its title, chosen, and run it in their
# preview pane (the window sits at 0,0 without a window manager).
mate-screensaver-preferences >"$WORK/prefs.log" 2>&1 &
PIDS+=($!)
wait_for xdotool search --name "Screensaver Preferences" >/dev/null || fail "no preferences window: $(cat "$WORK/prefs.log")"
wait_for pixel_is 375 100 00C000 || fail "the preview pane shows $(pixel 375 100)"
import -window root "$SHOTS/mate-screensaver-preferences.png"
kill "${PIDS[-1]}"
wait_for saver_gone || fail "the preview's saver still runs after the preferences closed"

"$LS_PACK" --uninstall garden --system --destdir "$ROOT" >"$WORK/out" || fail "--uninstall: $(cat "$WORK/out")"
cat "$WORK/out"
[ -z "$(find "$ROOT" -type f)" ] || fail "uninstall left $(find "$ROOT" -type f)"
echo PASS
