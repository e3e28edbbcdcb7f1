#!/usr/bin/env bash
# A saver registered for every user with `lanternslide-pack --install
# --system` runs under the real xscreensaver daemon. The install is staged
# below a private folder (--destdir) that starts with a copy of the machine's
# app-defaults file; in a private mount namespace the staged hack folder and
# app-defaults file lie over the machine's own, so
# nothing of the machine changes. Checked: only our entry is added to the
# list (the previous file kept as .bak), the description is well-formed XML
# with the title as its label, the daemon runs the saver from the system
# list of a user without a list of their own and -deactivate ends it, and
# --uninstall gives the list back byte for byte and removes the rest.
# Needs root (for the namespace); the daemon runs as nobody.
if [ -z "${LS_IN_NAMESPACE:-}" ]; then
  command -v xscreensaver >/dev/null && [ -f /etc/X11/app-defaults/XScreenSaver ] ||
    { echo "SKIP: xscreensaver is not installed"; exit 77; }
fi
source "$(dirname "$0")/namespace.sh"
in_private_mount_namespace "$0" "$@"
set -euo pipefail
source "$(dirname "$0")/lib.sh"
: "${WORK:?lib.sh sets WORK}"
: "${LS_PACK:?LS_PACK names lanternslide-pack}"
SHOTS=${LS_SHOTS:-$WORK}
start_xvfb 640x480
chmod 711 "$WORK"

convert -size 160x120 xc:#00c000 -fill white -draw "rectangle 0,50 159,70" "$WORK/green.png"
"$LS_PACK" --engine "$LANTERNSLIDE" -o "$WORK/garden" --string "Title=Garden & pond" \
  --set Seconds=5 --set Stretch=1 --string Effect= --item "$WORK/green.png" >/dev/null ||
  fail "lanternslide-pack failed"

ROOT="$WORK/root"
DEFAULTS=etc/X11/app-defaults/XScreenSaver
mkdir -p "$ROOT/${DEFAULTS%/*}"
cp /etc/X11/app-defaults/XScreenSaver "$WORK/original"
cp "$WORK/original" "$ROOT/$DEFAULTS"
"$LS_PACK" --install "$WORK/garden" --system --destdir "$ROOT" --hosts xscreensaver >"$WORK/out" ||
  fail "--install: $(cat "$WORK/out")"
cat "$WORK/out"

saver=/usr/libexec/xscreensaver/lanternslide-garden
[ -x "$ROOT$saver" ] || fail "no saver at $ROOT$saver"
added=$(diff "$WORK/original" "$ROOT/$DEFAULTS" | grep '^>' || true)
removed=$(diff "$WORK/original" "$ROOT/$DEFAULTS" | grep '^<' || true)
# The last entry gains its "\n\" continuation; ours follows it.
[ "$(grep -c . <<<"$added")" -eq 2 ] && [ "$(grep -c . <<<"$removed")" -eq 1 ] &&
  grep -qF '"Garden & pond"  lanternslide-garden --root' <<<"$added" ||
  fail "the list changed beyond our entry: $(diff "$WORK/original" "$ROOT/$DEFAULTS")"
cmp -s "$ROOT/$DEFAULTS.bak" "$WORK/original" || fail "no backup of the previous list"
xml="$ROOT/usr/share/xscreensaver/config/lanternslide-garden.xml"
xmllint --noout "$xml" || fail "the description is no well-formed XML"
[ "$(xmllint --xpath 'string(/screensaver/@_label)' "$xml")" = "Garden & pond" ] || fail "label: $(cat "$xml")"
[ "$(xmllint --xpath 'string(/screensaver/command/@arg)' "$xml")" = "--root" ] || fail "command: $(cat "$xml")"

# The staged files over the machine's own, seen by this namespace only (the
# mounts end with it): the hack folder as an overlay (the daemon's own
# helpers live there too).
mount -t overlay overlay -o "lowerdir=$ROOT/usr/libexec/xscreensaver:/usr/libexec/xscreensaver" \
  /usr/libexec/xscreensaver 2>/dev/null || { echo "SKIP: no overlay mounts here"; exit 77; }
mount --bind "$ROOT/$DEFAULTS" "/$DEFAULTS"

# A user without a programs list of their own: the system list is theirs.
export HOME="$WORK/home"
mkdir -p "$HOME" "$XDG_CONFIG_HOME"
printf 'lock:\tFalse\nsplash:\tFalse\nfade:\tFalse\nunfade:\tFalse\nmode:\tone\n' >"$HOME/.xscreensaver"
user_run="$XDG_RUNTIME_DIR"
chown -R 65534:65534 "$HOME" "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME"
mkdir -m 0700 "$WORK/probe-run"
export XDG_RUNTIME_DIR="$WORK/probe-run"
as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups env XDG_RUNTIME_DIR="$user_run")

# Ours is the last entry of the list: its number is the count of entries.
entries=$(awk '/^\*programs:/ {on = 1} on {n += gsub(/\\n/, "")} on && !/\\$/ {exit} END {print n}' "/$DEFAULTS")
[ "$entries" -gt 1 ] || fail "no entries counted in the list"
"${as_user[@]}" xscreensaver -no-splash -verbose >"$WORK/daemon.log" 2>&1 &
PIDS+=($!)
wait_for xscreensaver-command -version >/dev/null 2>&1 || wait_for xscreensaver-command -version >/dev/null 2>&1 || fail "the daemon did not start: $(cat "$WORK/daemon.log")"
xscreensaver-command -select "$entries" >/dev/null || fail "-select $entries failed"

# The daemon runs a bare command from its hack folder, on its PATH.
saver_pid() { pgrep -f "^(/usr/libexec/xscreensaver/)?lanternslide-garden --root" | head -1; }
saver_runs() { [ -n "$(saver_pid)" ]; }
saver_gone() { [ -z "$(saver_pid)" ]; }
# A slow start on a busy machine is no failure; a minute is the hang guard.
wait_for saver_runs || wait_for saver_runs || wait_for saver_runs ||
  fail "the daemon did not start the saver: $(tail -20 "$WORK/daemon.log")"
shows() { [ "$("$LS_PROBE" pixels 320 100 320 240 | tr '\n' ' ')" = "$1 " ]; }
wait_for shows "00C000 FFFFFF" || wait_for shows "00C000 FFFFFF" || wait_for shows "00C000 FFFFFF" || fail "no green picture: $("$LS_PROBE" pixels 320 100 320 240 | tr '\n' ' ')"
import -window root "$SHOTS/xscreensaver-system.png"
xscreensaver-command -deactivate >/dev/null || fail "-deactivate failed"
wait_for saver_gone || fail "the saver still runs after -deactivate"
[ -z "$(ls -A "$user_run/lanternslide" 2>/dev/null)" ] || fail "files left: $(ls -R "$user_run/lanternslide")"
xscreensaver-command -exit >/dev/null 2>&1 || true

"$LS_PACK" --uninstall garden --system --destdir "$ROOT" >"$WORK/out" || fail "--uninstall: $(cat "$WORK/out")"
cat "$WORK/out"
cmp -s "$ROOT/$DEFAULTS" "$WORK/original" || fail "uninstall left $(diff "$WORK/original" "$ROOT/$DEFAULTS")"
left=$(find "$ROOT" -type f ! -path "$ROOT/$DEFAULTS" ! -path "$ROOT/$DEFAULTS.bak")
[ -z "$left" ] || fail "uninstall left $left"
echo PASS
