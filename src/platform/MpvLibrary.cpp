#include "platform/MpvLibrary.h"

#include "platform/SoundDevice.h"

namespace lantern::platform {

const MpvFunctions& mpv() {
  return libraryFunctions<MpvFunctions>(LS_MPV_SONAME, [](const SharedLibrary& library, MpvFunctions& f) {
    // Before libmpv's audio outputs first probe the sound cards.
    silenceAudioLibraries();
    LS_MPV_FUNCTIONS(LS_LIBRARY_RESOLVE)
  });
}

}  // namespace lantern::platform
