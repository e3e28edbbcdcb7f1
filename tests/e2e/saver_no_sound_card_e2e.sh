#!/usr/bin/env bash
# A saver with music on a machine without a sound card or sound server: the
# audio libraries print nothing on stderr (ALSA's "cannot find card" lines
# reached the host's log before), the music goes on silently in time, and
# the trace says once that there is no sound.
source "$(dirname "$0")/lib.sh"
: "${LS_PACK:?LS_PACK names lanternslide-pack}"
if [ -n "$(grep -v "no soundcards" /proc/asound/cards 2>/dev/null)" ]; then
  echo "SKIP: this machine has a sound card"
  exit 77
fi
start_xvfb 320x240
# No sound server either, whatever the session has.
export PULSE_SERVER=unix:/nonexistent PULSE_RUNTIME_PATH="$WORK/no-pulse"

convert -size 64x48 xc:#3070b0 "$WORK/blue.png"
sox -n -r 44100 "$WORK/tune.wav" synth 1 sine 440
# A MIDI melody goes to FluidSynth, whose drivers look for a card as well.
printf 'MThd\0\0\0\6\0\0\0\1\1\340MTrk\0\0\0\15\0\220\105\120\207\100\200\105\0\0\377\57\0' >"$WORK/tune.mid"
"$LS_PACK" --engine "$LANTERNSLIDE" -o "$WORK/saver" --set ExitKeyboard=1 --set ExitMouseMove=0 \
  --set Loop=1 --item "$WORK/blue.png" --music "$WORK/tune.mid" --music "$WORK/tune.wav" ||
  fail "lanternslide-pack failed"

LANTERNSLIDE_TRACE="$WORK/trace" spawn "$WORK/saver" /s 2>"$WORK/err"
saver=$!
wait_for pixel_is 160 120 3070B0 || fail "the picture did not show: $(pixel 160 120)"
# The MIDI melody ends and the WAV one follows: both players have looked
# for a sound card.
wav_playing() { [ -e "$(saver_temp_dir)/SSSND.wav" ]; }
wait_for wav_playing || fail "the second melody did not start"
sleep 1.5
xdotool key space
status=0
wait_exit "$saver" || status=$?
[ "$status" -eq 0 ] || fail "status $status: $(cat "$WORK/err")"
lines=$(grep -c "ALSA" "$WORK/err" || true)
[ "$lines" -eq 0 ] || fail "$lines ALSA lines on stderr:
$(head -5 "$WORK/err")"
! grep -qiE "fluidsynth|pulse|audio|sound" "$WORK/err" || fail "the audio libraries wrote: $(head -5 "$WORK/err")"
said=$(grep -c "No sound device" "$WORK/trace" || true)
[ "$said" -eq 1 ] || fail "the trace says $said times that there is no sound:
$(grep -i sound "$WORK/trace")"
echo PASS
