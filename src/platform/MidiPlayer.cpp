#include "platform/MidiPlayer.h"

#include <fluidsynth.h>

#include <cstring>
#include <fstream>

#include "core/Trace.h"
#include "platform/SharedLibrary.h"
#include "platform/SoundDevice.h"

namespace lantern::platform {
namespace {

// The FluidSynth functions the player calls, looked up when the first MIDI
// player is made: member name, then the library's own name.
#define LS_FLUID_FUNCTIONS(X)                                                                      \
  X(setLogFunction, fluid_set_log_function) X(newSettings, new_fluid_settings)                     \
  X(deleteSettings, delete_fluid_settings) X(settingsSetint, fluid_settings_setint)                \
  X(settingsSetstr, fluid_settings_setstr) X(newSynth, new_fluid_synth)                            \
  X(deleteSynth, delete_fluid_synth) X(synthSfload, fluid_synth_sfload)                            \
  X(synthSystemReset, fluid_synth_system_reset) X(newPlayer, new_fluid_player)                     \
  X(deletePlayer, delete_fluid_player) X(playerAdd, fluid_player_add)                              \
  X(playerPlay, fluid_player_play) X(playerStop, fluid_player_stop)                                \
  X(playerGetStatus, fluid_player_get_status) X(playerGetTotalTicks, fluid_player_get_total_ticks) \
  X(playerGetCurrentTick, fluid_player_get_current_tick) X(newAudioDriver, new_fluid_audio_driver) \
  X(deleteAudioDriver, delete_fluid_audio_driver)

struct Fluid {
  LS_FLUID_FUNCTIONS(LS_LIBRARY_MEMBER)
};

// Throws MediaError when FluidSynth or one of its functions is missing.
const Fluid& fluid() {
  return libraryFunctions<Fluid>(LS_FLUIDSYNTH_SONAME, [](const SharedLibrary& library, Fluid& f) {
    // Before FluidSynth's audio drivers first probe the sound cards.
    silenceAudioLibraries();
    LS_FLUID_FUNCTIONS(LS_LIBRARY_RESOLVE)
  });
}

void traceFluid(int level, const char* message, void*) {
  if (level <= FLUID_WARN) Trace(std::string("FluidSynth: ") + message);
}

// A header chunk of 6 bytes with at least one track and a time division,
// followed by the first track chunk.
bool looksLikeMidi(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  unsigned char b[18] = {};
  if (!in.read(reinterpret_cast<char*>(b), sizeof b)) return false;
  const bool header = std::memcmp(b, "MThd\0\0\0\6", 8) == 0;
  const int format = b[8] << 8 | b[9], tracks = b[10] << 8 | b[11], division = b[12] << 8 | b[13];
  return header && format <= 2 && tracks >= 1 && division != 0 && std::memcmp(b + 14, "MTrk", 4) == 0;
}

}  // namespace

MidiPlayer::MidiPlayer(MidiOptions options) : options_(std::move(options)) {
  // FluidSynth writes to stderr by default; its messages go to the trace.
  for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
    fluid().setLogFunction(level, traceFluid, nullptr);
  watch_.setInterval(100);
  QObject::connect(&watch_, &QTimer::timeout, [this] { poll(); });
}

MidiPlayer::~MidiPlayer() {
  stopPlayback();
  if (synth_) fluid().deleteSynth(synth_);
  if (settings_) fluid().deleteSettings(settings_);
}

void MidiPlayer::ensureSynth() {
  if (synth_) return;
  settings_ = fluid().newSettings();
  if (!settings_) throw media::MediaError("FluidSynth: no settings");
  // Samples are read when a preset needs them, not the whole soundfont.
  fluid().settingsSetint(settings_, "synth.dynamic-sample-loading", 1);
  fluid().settingsSetint(settings_, "player.reset-synth", 1);
  synth_ = fluid().newSynth(settings_);
  if (!synth_) throw media::MediaError("FluidSynth: no synthesiser");
  for (const std::string& sf : options_.soundfonts) {
    if (fluid().synthSfload(synth_, sf.c_str(), 1) != FLUID_FAILED) {
      soundfont_ = sf;
      return;
    }
  }
  fluid().deleteSynth(synth_);
  synth_ = nullptr;
  throw media::MediaError("FluidSynth: no soundfont found");
}

void MidiPlayer::open() {
  stopPlayback();
  if (!looksLikeMidi(fileName())) throw media::MediaError("not a MIDI file: " + fileName());
  ensureSynth();
  newPlayer();
}

void MidiPlayer::newPlayer() {
  if (player_) fluid().deletePlayer(player_);
  player_ = fluid().newPlayer(synth_);
  if (!player_ || fluid().playerAdd(player_, fileName().c_str()) != FLUID_OK) {
    if (player_) fluid().deletePlayer(player_);
    player_ = nullptr;
    throw media::MediaError("FluidSynth: cannot load " + fileName());
  }
}

void MidiPlayer::startDriver() {
  if (audio_) return;
  for (const std::string& name : options_.drivers) {
    fluid().settingsSetstr(settings_, "audio.driver", name.c_str());
    if (name == "file") fluid().settingsSetstr(settings_, "audio.file.name", options_.fileDriverOutput.c_str());
    audio_ = fluid().newAudioDriver(settings_, synth_);
    if (audio_) {
      driver_ = name;
      if (name == "file" && options_.drivers.size() > 1) noteNoSoundDevice("FluidSynth");
      return;
    }
  }
  throw media::MediaError("FluidSynth: no audio driver starts");
}

void MidiPlayer::play() {
  if (!player_) throw media::MediaError("FluidSynth: nothing open");
  if (fluid().playerGetStatus(player_) == FLUID_PLAYER_DONE) newPlayer();
  startDriver();
  if (fluid().playerPlay(player_) != FLUID_OK) throw media::MediaError("FluidSynth: cannot play " + fileName());
  playing_ = true;
  watch_.start();
}

void MidiPlayer::rewind() {
  if (!player_) return;
  const bool was = playing_;
  stopPlayback();
  newPlayer();
  if (was) play();
}

void MidiPlayer::close() { stopPlayback(); }

void MidiPlayer::stopPlayback() {
  // Our own stop also reads DONE; it is not an end to report.
  playing_ = false;
  watch_.stop();
  if (audio_) {
    fluid().deleteAudioDriver(audio_);
    audio_ = nullptr;
  }
  if (player_) {
    fluid().playerStop(player_);
    fluid().deletePlayer(player_);
    player_ = nullptr;
  }
  if (synth_) fluid().synthSystemReset(synth_);
}

bool MidiPlayer::atEnd() const {
  if (fluid().playerGetStatus(player_) == FLUID_PLAYER_DONE) return true;
  // DONE comes seconds after the last event, while the player waits for the
  // notes to die away; the sequence itself ends at its last tick.
  const int total = fluid().playerGetTotalTicks(player_);
  return total > 0 && fluid().playerGetCurrentTick(player_) >= total;
}

void MidiPlayer::poll() {
  if (!playing_ || !player_ || !atEnd()) return;
  playing_ = false;
  watch_.stop();
  reportEnd(media::NotifyValue::Successful);
}

}  // namespace lantern::platform
