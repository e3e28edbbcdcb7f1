#pragma once
// The media player for MIDI files, on FluidSynth (libmpv plays no MIDI).
//
// The soundfont is loaded at the first open and kept. The audio driver is
// the first of the chain that starts: PulseAudio, ALSA, then the `file`
// driver writing to /dev/null, which still plays in real time so that the
// end comes when it should. The end (the last tick of the sequence, or
// FluidSynth's DONE status) is watched every 100 ms by a timer on the
// owner's thread; a stop of our own reads DONE as well and is never
// reported.
#include <QTimer>
#include <string>
#include <vector>

#include "media/BasicMediaPlayer.h"

struct _fluid_hashtable_t;
struct _fluid_synth_t;
struct _fluid_player_t;
struct _fluid_audio_driver_t;

namespace lantern::platform {

struct MidiOptions {
  // Tried in order; the first that loads is used.
  std::vector<std::string> soundfonts = {"/usr/share/sounds/sf2/default-GM.sf2",
                                         "/usr/share/sounds/sf2/TimGM6mb.sf2"};
  // Audio drivers tried in order; "file" writes to fileDriverOutput.
  std::vector<std::string> drivers = {"pulseaudio", "alsa", "file"};
  std::string fileDriverOutput = "/dev/null";
};

class MidiPlayer final : public media::BasicMediaPlayer {
 public:
  explicit MidiPlayer(MidiOptions options = {});
  ~MidiPlayer() override;
  MidiPlayer(const MidiPlayer&) = delete;
  MidiPlayer& operator=(const MidiPlayer&) = delete;

  void open() override;
  void play() override;
  void close() override;
  void rewind() override;
  Rect displayRect() const override { return {}; }
  void setDisplayRect(const Rect&) override {}

  // The audio driver in use ("" before the first play).
  [[nodiscard]] const std::string& driver() const { return driver_; }
  [[nodiscard]] const std::string& soundfont() const { return soundfont_; }

 private:
  void ensureSynth();
  void startDriver();
  void stopPlayback();
  void newPlayer();
  void poll();
  [[nodiscard]] bool atEnd() const;

  MidiOptions options_;
  _fluid_hashtable_t* settings_ = nullptr;
  _fluid_synth_t* synth_ = nullptr;
  _fluid_player_t* player_ = nullptr;
  _fluid_audio_driver_t* audio_ = nullptr;
  std::string driver_;
  std::string soundfont_;
  bool playing_ = false;  // started by play(), not yet done or stopped
  QTimer watch_;
};

}  // namespace lantern::platform
