#!/usr/bin/env bash
# A video clip where users meet it: inside a screen saver host's window
# (--window-id), and on a desktop with a window manager (openbox), where a
# window of its own would get a frame and an entry in the window list. In
# both the clip shows in its panel over the background, and the window
# manager manages the saver's window alone. A 1000 x 700 clip in size mode 2
# on an 800 x 600 screen is fitted to the screen's width at top 20.
source "$(dirname "$0")/lib.sh"
: "${LS_PACK:?LS_PACK names lanternslide-pack}"
command -v openbox >/dev/null || { echo "SKIP: openbox is not installed"; exit 77; }
start_xvfb 800x600

ffmpeg -nostdin -loglevel error -f lavfi -i color=c=0x00ff00:size=1000x700:rate=25:duration=30 \
  -c:v mpeg4 -pix_fmt yuv420p "$WORK/large.avi" || fail "ffmpeg failed"
ffmpeg -nostdin -loglevel error -f lavfi -i color=c=0x00ff00:size=160x120:rate=25:duration=30 \
  -c:v mpeg4 -pix_fmt yuv420p "$WORK/small.avi" || fail "ffmpeg failed"
pack() {  # OUT CLIP: a saver of that one clip in size mode 2 over a navy background
  "$LS_PACK" --engine "$LANTERNSLIDE" -o "$1" --set ExitKeyboard=1 --set ExitMouseMove=0 \
    --set BackColor1=#000080 --set BackColor2=#000080 --item "$2" --item-set SizeMode=2 ||
    fail "lanternslide-pack failed"
}
pack "$WORK/large" "$WORK/large.avi"
pack "$WORK/small" "$WORK/small.avi"

green_at() {
  local c r g b
  c=$(pixel "$1" "$2")
  r=$((16#${c:0:2})) g=$((16#${c:2:2})) b=$((16#${c:4:2}))
  [ "$g" -gt 200 ] && [ "$r" -lt 80 ] && [ "$b" -lt 80 ]
}
# in_panel "X Y"... / off_panel "X Y"...: the clip shows there, or the
# background does.
in_panel() {
  local xy
  for xy in "$@"; do green_at $xy || fail "$WHERE: inside the panel ($xy) is $(pixel $xy)"; done
}
off_panel() {
  local xy
  for xy in "$@"; do pixel_is $xy 000080 || fail "$WHERE: outside the panel ($xy) is $(pixel $xy)"; done
}
end_saver() {  # PID [SIGNAL]: a key ends a saver of its own; a host sends SIGTERM
  if [ -n "${2:-}" ]; then kill "-$2" "$1"; else xdotool key space; fi
  local status=0
  wait_exit "$1" || status=$?
  [ "$status" -eq 0 ] || fail "$WHERE: status $status"
  ! grep -qiE "X Error|BadWindow|BadDrawable|fatal IO" "$WORK/saver.err" ||
    fail "$WHERE: X errors: $(cat "$WORK/saver.err")"
}

# 1. Inside a host's window of 400 x 300 at (0, 0): the 160 x 120 clip's
# panel, 161 x 121, is centred in it; the screen outside the host stays black.
WHERE="host window"
start_host 400 300 808080
spawn "$WORK/small" --window-id "$HOST_ID" 2>"$WORK/saver.err"
saver=$!
wait_for green_at 200 150 || fail "$WHERE: the clip did not show: $(pixel 200 150)"
in_panel "121 91" "279 209"
off_panel "118 150" "282 150" "200 88" "200 212" "5 5" "395 295"
pixel_is 600 400 000000 || fail "$WHERE: drew outside the host window: $(pixel 600 400)"
xwininfo -root -tree | grep -qi mpv && fail "$WHERE: a window of the media player: $(xwininfo -root -tree)"
end_saver "$saver" TERM
kill "$HOST_PID"

# 2. Under openbox, which frames and lists every window it manages.
WHERE="under openbox"
spawn openbox --sm-disable
wait_for sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' || fail "openbox did not start"
spawn "$WORK/large" /s 2>"$WORK/saver.err"
saver=$!
# FitRect(800, 600, 1001, 701) is 800 x 560 at (0, 20): the panel is one
# pixel larger, 801 x 561, and the clip fills it.
wait_for green_at 400 300 || fail "$WHERE: the clip did not show: $(pixel 400 300)"
sleep 0.5
import -window root "$WORK/openbox.png"
[ -n "${LS_KEEP_SHOTS:-}" ] && cp "$WORK/openbox.png" "$LS_KEEP_SHOTS/saver_video_openbox.png"
in_panel "2 22" "797 22" "2 577" "797 577" "400 300"
off_panel "400 2" "400 17" "400 583" "400 597" "2 2" "797 597"
# The window manager manages one window of the saver's, and nothing else.
clients=$(xprop -root _NET_CLIENT_LIST | sed -n 's/.*# //p' | tr -d ',')
[ "$(wc -w <<<"$clients")" -eq 1 ] ||
  fail "$WHERE: managed windows: $clients
$(xwininfo -root -tree)"
xprop -id "$clients" _NET_WM_PID | grep -q "= $saver\$" ||
  fail "$WHERE: the managed window is not the saver's: $(xprop -id "$clients" _NET_WM_PID WM_NAME)"
end_saver "$saver"
echo PASS
