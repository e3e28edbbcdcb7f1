#!/usr/bin/env bash
# `lanternslide-pack --install` without --system writes a theme for
# mate-screensaver and xfce4-screensaver in the user's own applications
# folder (a folder with a space in its name): the file passes
# desktop-file-validate, its Exec and TryExec name the user's copy of the
# saver (or the launcher the hosts can start, where it is installed), the
# install says that these hosts start programs only from their own folders
# when they cannot run it, the saver's folder is writable by the user alone,
# and --uninstall removes the theme, its picture and the copy.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
: "${WORK:?lib.sh sets WORK}"
: "${LS_PACK:?LS_PACK names lanternslide-pack}"
command -v desktop-file-validate >/dev/null || { echo "SKIP: desktop-file-validate is not installed"; exit 77; }

export HOME="$WORK/home" XDG_DATA_HOME="$WORK/my data"
mkdir -p "$HOME"
convert -size 160x120 xc:#00c000 "$WORK/green.png"
"$LS_PACK" --engine "$LANTERNSLIDE" -o "$WORK/garden" --string "Title=Garden & pond" --item "$WORK/green.png" \
  >/dev/null || fail "lanternslide-pack failed"

# A user-private-group umask: the savers' folder is still the user's alone.
umask 002
"$LS_PACK" --install "$WORK/garden" --hosts mate-screensaver,xfce4-screensaver >"$WORK/out" ||
  fail "--install: $(cat "$WORK/out")"
cat "$WORK/out"
saver="$XDG_DATA_HOME/lanternslide/savers/lanternslide-garden"
desktop="$XDG_DATA_HOME/applications/screensavers/lanternslide-garden.desktop"
[ -x "$saver" ] || fail "no copy of the saver"
[ "$(stat -c %a "$(dirname "$saver")")" = 755 ] || fail "the savers' folder is $(stat -c %a "$(dirname "$saver")")"
desktop-file-validate --no-hints "$desktop" || fail "desktop-file-validate: $(cat "$desktop")"
grep -qx "Name=Garden & pond" "$desktop" || fail "title: $(cat "$desktop")"
# Where the machine has the launcher the hosts can start, the theme runs the
# copy through it (mate_screensaver_user_launcher_e2e.sh); else it names the copy.
launcher=/usr/libexec/xscreensaver/lanternslide-user-saver
if [ -x "$launcher" ]; then
  grep -qx "Exec=$launcher garden --root" "$desktop" || fail "Exec: $(cat "$desktop")"
  grep -qx "TryExec=$launcher" "$desktop" || fail "TryExec: $(cat "$desktop")"
else
  grep -qx "Exec=\"$saver\" --root" "$desktop" || fail "Exec: $(cat "$desktop")"
  grep -qx "TryExec=$saver" "$desktop" || fail "TryExec: $(cat "$desktop")"
  grep -q "start only programs in their own" "$WORK/out" || fail "no word about where the hosts run programs"
fi
grep -qx "Categories=Screensaver;" "$desktop" || fail "category: $(cat "$desktop")"
grep -qx "Icon=$saver.png" "$desktop" && [ -s "$saver.png" ] || fail "icon: $(cat "$desktop")"
# One theme file for both hosts.
[ "$(find "$XDG_DATA_HOME/applications" -type f | wc -l)" -eq 1 ] || fail "$(find "$XDG_DATA_HOME/applications" -type f)"

"$LS_PACK" --uninstall garden >"$WORK/out" || fail "--uninstall: $(cat "$WORK/out")"
cat "$WORK/out"
[ -z "$(find "$XDG_DATA_HOME" -type f)" ] || fail "uninstall left $(find "$XDG_DATA_HOME" -type f)"
echo PASS
