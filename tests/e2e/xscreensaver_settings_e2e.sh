#!/usr/bin/env bash
# After xscreensaver's own settings dialog has saved ~/.xscreensaver, our
# entries come back wrapped over several lines (the name on one, the path on
# the next, --root on a third). `lanternslide-pack --uninstall` then removes
# every line of its entry and nothing else: no "--root" is left behind as an
# entry of its own, every other program is listed as the dialog wrote it.
# A second saver in a folder with a space, disabled in the list, is
# installed again over the wrapped entry: one entry, still disabled.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
: "${WORK:?lib.sh sets WORK}"
: "${LS_PACK:?LS_PACK names lanternslide-pack}"
command -v xscreensaver-settings >/dev/null || { echo "SKIP: xscreensaver-settings is not installed"; exit 77; }
start_xvfb 1024x768

export HOME="$WORK/home"
export XDG_DATA_HOME="$WORK/data home"
mkdir -p "$HOME"
convert -size 64x48 xc:#ff0000 "$WORK/red.png"
for name in "My holidays" "Summer trip"; do
  "$LS_PACK" --engine "$LANTERNSLIDE" -o "$WORK/$name" --string "Title=$name, by the sea in the south of France" \
    --item "$WORK/red.png" >/dev/null || fail "lanternslide-pack failed"
done

cat >"$HOME/.xscreensaver" <<'EOF'
programs:								      \
				maze --root				    \n\
- GL: 				superquadrics --root			    \n\

EOF
"$LS_PACK" --install "$WORK/My holidays" --hosts xscreensaver >/dev/null || fail "--install"
"$LS_PACK" --install "$WORK/Summer trip" --hosts xscreensaver >/dev/null || fail "--install"
holidays="$XDG_DATA_HOME/lanternslide/savers/lanternslide-my-holidays"
summer="$XDG_DATA_HOME/lanternslide/savers/lanternslide-summer-trip"
# The user turns the second one off.
sed -i "s|^\(\t\t\"Summer trip\)|- \1|" "$HOME/.xscreensaver"
grep -q "^- .*'$summer' --root" "$HOME/.xscreensaver" || fail "no disabled entry: $(cat "$HOME/.xscreensaver")"

# The settings dialog saves when the mode changes. The daemon is not
# running: its question is dismissed first; focus is then on the first tab,
# Down moves it to the mode menu, space opens the menu, Up picks "Only One
# Screen Saver".
xscreensaver-settings >"$WORK/settings.log" 2>&1 &
PIDS+=($!)
wait_for xdotool search --onlyvisible --name '^XScreenSaver:' >/dev/null || fail "no settings window: $(cat "$WORK/settings.log")"
question() { xdotool search --onlyvisible --name '^Warning$' >/dev/null 2>&1; }
if WAIT_S=10 wait_for question; then
  xdotool windowfocus --sync "$(xdotool search --onlyvisible --name '^Warning$' | head -1)" key Escape
  sleep 0.5
fi
window=$(xdotool search --onlyvisible --name '^XScreenSaver:' | head -1)
xdotool windowfocus --sync "$window" key Down
sleep 0.3
xdotool key space
sleep 0.5
xdotool key Up Return
saved() { grep -q "^# Written by xscreensaver-settings" "$HOME/.xscreensaver"; }
wait_for saved || { import -window root "${LS_SHOTS:-$WORK}/xscreensaver-settings.png"; false; } || fail "the dialog did not save: $(head -5 "$HOME/.xscreensaver")"
kill "${PIDS[-1]}"
cp "$HOME/.xscreensaver" "$WORK/saved"

# The dialog wrapped each of our entries: name, path and argument on lines of
# their own (the path in a folder with a space is even cut at that space).
grep -A3 -F '"My holidays, by the sea' "$WORK/saved" | grep -q '^[[:space:]]*--root[[:space:]]*\\n\\$' ||
  fail "not wrapped as expected: $(grep -A3 -F 'My holidays' "$WORK/saved")"

# Installed again over the wrapped, disabled entry: one line, still disabled.
"$LS_PACK" --install "$WORK/Summer trip" --hosts xscreensaver >/dev/null || fail "--install again"
[ "$(grep -c "lanternslide-summer-trip" "$HOME/.xscreensaver")" -eq 1 ] || fail "$(grep -B1 -A2 summer "$HOME/.xscreensaver")"
grep -q "^- \"Summer trip, by the sea in the south of France\"  '$summer' --root" "$HOME/.xscreensaver" ||
  fail "not one disabled entry: $(grep -B1 -A2 summer "$HOME/.xscreensaver")"

# Uninstalled: every line of both entries goes, nothing else.
"$LS_PACK" --uninstall "My holidays" >"$WORK/out" || fail "--uninstall: $(cat "$WORK/out")"
"$LS_PACK" --uninstall "Summer trip" >"$WORK/out" || fail "--uninstall: $(cat "$WORK/out")"
! grep -q -e "holidays" -e "Summer" -e "lanternslide" -e "$WORK" "$HOME/.xscreensaver" || fail "left: $(grep -n -e holidays -e Summer -e lanternslide "$HOME/.xscreensaver")"
! grep -q '^[[:space:]]*--root' "$HOME/.xscreensaver" || fail "a --root line is left as an entry"
# Every other line of the saved file is still there, in its order.
diff <(grep -v -e "holidays" -e "Summer" -e "lanternslide" -e "$WORK" -e '^[[:space:]]*--root' "$WORK/saved") "$HOME/.xscreensaver" ||
  fail "other lines changed"

# xscreensaver reads the list as before: its dialog starts and lists as many programs.
count() { grep -c '\\n\\$' "$1"; }
[ "$(count "$HOME/.xscreensaver")" -eq $(($(count "$WORK/saved") - 2)) ] || fail "entries: $(count "$HOME/.xscreensaver")"
echo PASS
