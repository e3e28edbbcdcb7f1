#pragma once
// The media player the saver runs: MIDI files (told by their "MThd" magic,
// whatever their extension) through FluidSynth, everything else through
// libmpv. Each backend is made when a file first needs it.
#include <memory>

#include "media/BasicMediaPlayer.h"
#include "platform/MidiPlayer.h"
#include "platform/MpvPlayer.h"

namespace lantern::platform {

// True when the file starts with a standard MIDI file header.
[[nodiscard]] bool isMidiFile(const std::string& path);

class SaverMediaPlayer final : public media::BasicMediaPlayer {
 public:
  SaverMediaPlayer(MpvPlayer::Options mpvOverrides = {}, MidiOptions midi = {});
  ~SaverMediaPlayer() override;

  void open() override;
  void play() override;
  void close() override;
  void rewind() override;
  void setNotify(bool on) override;
  Rect displayRect() const override { return active_ ? active_->displayRect() : Rect{}; }
  void setDisplayRect(const Rect& r) override;
  void setVideoOutput(media::VideoOutput* output) override;

  [[nodiscard]] MpvPlayer* mpv() const { return mpv_.get(); }
  [[nodiscard]] MidiPlayer* midi() const { return midi_.get(); }

 private:
  media::MediaPlayer& backendFor(const std::string& file);
  void attach(media::MediaPlayer& p);

  MpvPlayer::Options mpvOverrides_;
  MidiOptions midiOptions_;
  std::unique_ptr<MpvPlayer> mpv_;
  std::unique_ptr<MidiPlayer> midi_;
  media::MediaPlayer* active_ = nullptr;
};

}  // namespace lantern::platform
