#pragma once
// The audio libraries' side of the saver's sound.
#include <string_view>

namespace lantern::platform {

// ALSA prints its errors on stderr: two dozen lines each time an audio
// output looks for a sound card on a machine that has none, which end up in
// the log of the host that started the saver. Its error handler is replaced
// by one that drops them. Called before libmpv or FluidSynth is first used;
// harmless without ALSA.
void silenceAudioLibraries();

// Says once per process, in the trace, that no sound device could be opened
// and the music plays silently (`backend` fell back to its silent output).
void noteNoSoundDevice(std::string_view backend);

}  // namespace lantern::platform
