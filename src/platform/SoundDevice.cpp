/*
 * Replaces ALSA's error printer with a no-op once per process, through libasound loaded at run
 * time, and writes at most one trace line saying there is no sound device.
 */
#include "platform/SoundDevice.h"

#include <alsa/asoundlib.h>

#include <atomic>
#include <string>

#include "core/Trace.h"
#include "media/MediaPlayer.h"
#include "platform/SharedLibrary.h"

namespace lantern::platform {
namespace {

#define LS_ALSA_FUNCTIONS(X) X(setErrorHandler, snd_lib_error_set_handler)

struct Alsa {
  LS_ALSA_FUNCTIONS(LS_LIBRARY_MEMBER)
};

void dropAlsaError(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void silenceAudioLibraries() {
  // The static initializer runs once: a failure is only traced and not retried, although the
  // function table itself would try again.
  static const bool done = [] {
    try {
      const Alsa& alsa = libraryFunctions<Alsa>(LS_ASOUND_SONAME, [](const SharedLibrary& library, Alsa& f) {
        LS_ALSA_FUNCTIONS(LS_LIBRARY_RESOLVE)
      });
      alsa.setErrorHandler(dropAlsaError);
    } catch (const media::MediaError& e) {
      Trace(std::string("ALSA messages not silenced: ") + e.what());
    }
    return true;
  }();
  (void)done;
}

void noteNoSoundDevice(std::string_view backend) {
  static std::atomic<bool> said{false};
  // Only the first caller gets false back and writes the line, even when several threads call at
  // once.
  if (said.exchange(true)) return;
  Trace("No sound device (" + std::string(backend) + "): the music plays silently");
}

}  // namespace lantern::platform
