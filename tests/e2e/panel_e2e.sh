#!/usr/bin/env bash
# The configuration panel of a packed saver (/c) in a real window:
#  - every control sits where it belongs (measured on the X server, each
#    widget in a native window of its own), with and without a banner;
#  - screenshots of the five tabs and of the About window (kept in
#    $LS_SHOTS when set, else in the work folder);
#  - the keyboard: Tab, arrows, Space and a mnemonic change the controls, Esc
#    closes and writes what they show; Enter closes too;
#  - About opens modally and its link opens the completed Website address.
# Keys go through XTEST to the focused window: a key sent to a window that
# closes on it (xdotool key --window) can stay pressed in the server.
source "$(dirname "$0")/lib.sh"
: "${LS_PACK:?LS_PACK names lanternslide-pack}"
SHOTS=${LS_SHOTS:-$WORK/shots}
mkdir -p "$SHOTS"
start_xvfb 1280x1024   # room for the panel at twice the scale

mkdir "$WORK/bin"
cat >"$WORK/bin/xdg-open" <<STUB
#!/bin/sh
printf '%s\n' "\$@" >>"$WORK/opened"
STUB
chmod +x "$WORK/bin/xdg-open"
export PATH="$WORK/bin:$PATH"

convert -size 64x48 xc:#3060a0 "$WORK/item.png"
printf 'MThd' >"$WORK/a.mid"
cp "$WORK/a.mid" "$WORK/b.mid"
about="A slideshow of the harbour at dawn, with boats, gulls and the old lighthouse. Made for the harbour society."
pack_args=(--string "Title=Harbour" --string "Website=www.example.org/harbour" \
  --string "AboutText=$about" \
  --set Seconds=5 --set DisplayOrder=0 --set Stretch=4 --set EffectSpeed=6 \
  --set ExitKeyboard=1 --set ExitMouseMove=1 \
  --string Effect=1,2,101 \
  --item "$WORK/item.png" --music "$WORK/a.mid" --music "$WORK/b.mid")
"$LS_PACK" --engine "$LANTERNSLIDE" -o "$WORK/saver" "${pack_args[@]}" || fail "lanternslide-pack failed"
settings="$XDG_CONFIG_HOME/lanternslide/settings.json"

# start_panel SAVER [ENV...]: runs SAVER /c; sets PANEL (pid) and WIN (window id).
start_panel() {
  local saver=$1
  shift
  env "$@" "$saver" /c &
  PANEL=$!
  PIDS+=("$PANEL")
  # A slow start on a busy machine is no failure; a minute is the hang guard.
  wait_for xdotool search --onlyvisible --name '^Harbour$' >/dev/null ||
    wait_for xdotool search --onlyvisible --name '^Harbour$' >/dev/null ||
    wait_for xdotool search --onlyvisible --name '^Harbour$' >/dev/null ||
    fail "no panel window; $(kill -0 "$PANEL" 2>/dev/null && echo running || echo ended); $(xwininfo -root -tree | grep -c Harbour) named"
  WIN=$(xdotool search --onlyvisible --name '^Harbour$' | head -1)
  xdotool windowfocus --sync "$WIN" 2>/dev/null || true
  sleep 0.5
}

origin() { xwininfo -id "$WIN" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} END {print x, y}'; }

# Every native window under the panel: "x y w h", relative to the panel.
native_windows() {
  local ox oy
  read -r ox oy < <(origin)
  xwininfo -id "$WIN" -tree | grep -Eo '[0-9]+x[0-9]+\+-?[0-9]+\+-?[0-9]+ +\+-?[0-9]+\+-?[0-9]+' |
    while read -r rel abs; do
      local w=${rel%%x*} rest=${rel#*x}
      local h=${rest%%+*}
      local ax=${abs#+}; ax=${ax%%+*}
      local ay=${abs##*+}
      echo "$((ax - ox)) $((ay - oy)) $w $h"
    done
}

# click_tab I: shows tab I (tabs 70 wide from x 12 of the page control).
click_tab() {
  local ox oy
  read -r ox oy < <(origin)
  xdotool mousemove $((ox + 10 + 2 + $1 * 70 + 35)) $((oy + ${2:-0} + 7 + 10)) click 1
  sleep 0.4
}

# check_places DY: the controls' places (panel_places.txt, from the layout
# tables) moved DY down (the banner strip), against the windows measured on
# each tab; prints "name expected measured" lines to $WORK/places-DY.
check_places() {
  local dy=$1 missing=() tab list
  : >"$WORK/places-$dy"
  for tab in 0 1 2 3 4; do
    click_tab "$tab" "$dy"
    list=$(native_windows)
    while read -r t name x y w h; do
      case "$t" in '#'* | '') continue ;; esac
      [ "$t" = -1 ] || [ "$t" = "$tab" ] || continue
      [ "$t" = -1 ] && [ "$tab" != 0 ] && continue
      y=$((y + dy))
      local hit
      # The closest window within 2 pixels on every side given.
      hit=$(awk -v x="$x" -v y="$y" -v w="${w:-}" -v h="${h:-}" '
          function abs(v) { return v < 0 ? -v : v }
          {
            d = abs($1 - x) + abs($2 - y) + (w == "" ? 0 : abs($3 - w) + abs($4 - h))
            if (abs($1 - x) <= 2 && abs($2 - y) <= 2 && (w == "" || (abs($3 - w) <= 2 && abs($4 - h) <= 2)) &&
                (best == "" || d < bestd)) { best = $0; bestd = d }
          }
          END { if (best != "") print best }' <<<"$list")
      echo "$name $x,$y${w:+ ${w}x$h} -> ${hit:-none}" >>"$WORK/places-$dy"
      [ -n "$hit" ] || missing+=("$name")
    done <"$(dirname "$0")/panel_places.txt"
  done
  [ ${#missing[@]} -eq 0 ] || fail "controls not at their places (dy $dy): ${missing[*]}"
  echo "places ok: $(wc -l <"$WORK/places-$dy") controls (dy $dy)"
  cp "$WORK/places-$dy" "$SHOTS/places-$dy.txt"
}

# --- Places, measured on native windows ------------------------------------
start_panel "$WORK/saver" QT_USE_NATIVE_WINDOWS=1
read -r _ _ pw ph < <(xwininfo -id "$WIN" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print 0, 0, w, h}')
[ "$pw $ph" = "505 297" ] || fail "panel client area ${pw}x$ph, not 505x297"
check_places 0
xdotool key Escape
wait_exit "$PANEL" || fail "Esc did not close the panel"

"$LS_PACK" --engine "$LANTERNSLIDE" -o "$WORK/banner-saver" "${pack_args[@]}" \
  --string "Bannerlink=https://example.org/banner" --banner "$WORK/item.png" ||
  fail "lanternslide-pack (banner) failed"
start_panel "$WORK/banner-saver" QT_USE_NATIVE_WINDOWS=1
read -r _ _ pw ph < <(xwininfo -id "$WIN" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print 0, 0, w, h}')
[ "$pw $ph" = "505 366" ] || fail "panel with banner ${pw}x$ph, not 505x366"
check_places 69
read -r ox oy < <(origin)
xdotool mousemove $((ox + 250)) $((oy + 35)) click 1
wait_for test -s "$WORK/opened" || fail "the banner did not open its link"
[ "$(cat "$WORK/opened")" = "https://example.org/banner" ] || fail "banner opened $(cat "$WORK/opened")"
rm -f "$WORK/opened"
import -window "$WIN" "$SHOTS/panel-banner.png"
xdotool key Return
wait_exit "$PANEL" || fail "Enter did not close the panel"

# --- Screenshots of the tabs and the About window ---------------------------
rm -f "$settings"
start_panel "$WORK/saver"
read -r ox oy < <(origin)
tabs=(general position effects sound behavior)
for i in 0 1 2 3 4; do
  click_tab "$i"
  import -window "$WIN" "$SHOTS/panel-${tabs[$i]}.png"
done
# The Effects tab with an effect selected: the preview plays it.
xdotool mousemove $((ox + 10 + 2 + 2 * 70 + 35)) $((oy + 17)) click 1
sleep 0.3
before=$(pixel $((ox + 259 + 60)) $((oy + 64 + 47)))
xdotool mousemove $((ox + 42 + 60)) $((oy + 63 + 8)) click 1
wait_for bash -c "[ \"\$(\"$LS_PROBE\" pixels $((ox + 259 + 60)) $((oy + 64 + 47)))\" != $before ]" ||
  fail "the preview did not change after a selection"
sleep 1
import -window "$WIN" "$SHOTS/panel-effects-selected.png"

xdotool mousemove $((ox + 418 + 37)) $((oy + 28 + 12)) click 1
wait_for xdotool search --onlyvisible --name '^About$' >/dev/null || fail "no About window"
ABOUT=$(xdotool search --onlyvisible --name '^About$' | head -1)
sleep 0.4
import -window "$ABOUT" "$SHOTS/about.png"
read -r ax ay < <(xwininfo -id "$ABOUT" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} END {print x, y}')
xdotool mousemove $((ax + 64 + 10)) $((ay + 136 + 5)) click 1
wait_for test -s "$WORK/opened" || fail "the About link opened nothing"
[ "$(cat "$WORK/opened")" = "http://www.example.org/harbour" ] || fail "About link opened $(cat "$WORK/opened")"
rm -f "$WORK/opened"
# Modal: a click on the panel's Close does nothing while About is up.
xdotool mousemove $((ox + 418 + 37)) $((oy + 263 + 12)) click 1
sleep 0.3
kill -0 "$PANEL" 2>/dev/null || fail "the panel closed under the modal About window"
xdotool key Return
wait_for bash -c "! xdotool search --onlyvisible --name '^About\$' >/dev/null" || fail "About did not close"
# The Website button completes the address; About's link then opens that.
xdotool mousemove $((ox + 418 + 37)) $((oy + 60 + 12)) click 1
wait_for test -s "$WORK/opened" || fail "Website opened nothing"
[ "$(cat "$WORK/opened")" = "http://www.example.org/harbour" ] || fail "Website opened $(cat "$WORK/opened")"
xdotool mousemove $((ox + 418 + 37)) $((oy + 263 + 12)) click 1
wait_exit "$PANEL" || fail "Close did not close the panel"

# --- Keyboard ---------------------------------------------------------------
rm -f "$settings"
start_panel "$WORK/saver"
# The tab bar has the focus first: Tab into the General tab's controls.
xdotool key --delay 150 Tab Up Tab Down Tab space alt+m
# Behavior tab (Ctrl+Tab four times; the focus goes to its first box), Space
# on the first exit box.
xdotool key --delay 150 ctrl+Tab ctrl+Tab ctrl+Tab ctrl+Tab space
sleep 0.3
import -window "$WIN" "$SHOTS/keyboard-behavior.png"
xdotool key Escape
wait_exit "$PANEL" || fail "Esc did not close the panel"
wait_for test -s "$settings" || fail "nothing written on Esc"
python3 - "$settings" <<'PY' || fail "written values: $(cat "$settings")"
import json, sys
k = json.load(open(sys.argv[1]))["savers"]["Harbour"]
want = {"Seconds": 6, "DisplayOrder": 2, "DesktopStart": 1, "ExitMouseMove": 0,
        "ExitKeyboard": 1, "Stretch": 4, "EffectSpeed": 6, "Effect": [1, 2, 101]}
bad = {n: (k.get(n), v) for n, v in want.items() if k.get(n) != v}
if bad or len(k) != 14:
    print(bad, len(k)); sys.exit(1)
PY

# --- Twice the scale: nothing clipped (screenshots to look at) --------------
start_panel "$WORK/saver" QT_SCALE_FACTOR=2
read -r ox oy < <(origin)
for i in 0 1 2 3 4; do
  xdotool mousemove $((ox + (12 + i * 70 + 35) * 2)) $((oy + 17 * 2)) click 1
  sleep 0.4
  import -window "$WIN" "$SHOTS/panel-x2-${tabs[$i]}.png"
done
xdotool key Escape
wait_exit "$PANEL" || fail "Esc did not close the panel at scale 2"
echo PASS
