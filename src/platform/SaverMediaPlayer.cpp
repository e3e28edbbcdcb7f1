/*
 * Plays each file through one of two backends, each made on first use: MIDI files by their header,
 * everything else through mpv. open() picks the backend, closes the previous one when it differs,
 * and hands it the notify flag, video output and file name before opening it. The other calls
 * forward to whichever backend opened last.
 */
#include "platform/SaverMediaPlayer.h"

#include <array>
#include <fstream>

namespace lantern::platform {

bool isMidiFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::array<char, 4> magic{};
  // A file shorter than four bytes, or one that cannot be opened, fails the read and counts as not
  // MIDI.
  return in.read(magic.data(), magic.size()) && std::string_view(magic.data(), 4) == "MThd";
}

SaverMediaPlayer::SaverMediaPlayer(MpvPlayer::Options mpvOverrides, MidiOptions midi)
    : mpvOverrides_(std::move(mpvOverrides)), midiOptions_(std::move(midi)) {}

SaverMediaPlayer::~SaverMediaPlayer() = default;

void SaverMediaPlayer::attach(media::MediaPlayer& p) {
  p.setNotifyHandler([this, &p] {
    // A backend that is no longer active cannot report an end, such as mpv finishing after the
    // switch to a MIDI file.
    if (active_ == &p) reportEnd(p.notifyValue());
  });
}

media::MediaPlayer& SaverMediaPlayer::backendFor(const std::string& file) {
  if (isMidiFile(file)) {
    if (!midi_) {
      midi_ = std::make_unique<MidiPlayer>(midiOptions_);
      attach(*midi_);
    }
    return *midi_;
  }
  if (!mpv_) {
    mpv_ = std::make_unique<MpvPlayer>(mpvOverrides_);
    attach(*mpv_);
  }
  return *mpv_;
}

void SaverMediaPlayer::open() {
  media::MediaPlayer& next = backendFor(fileName());
  // A backend reused for the next file is not closed here.
  if (active_ && active_ != &next) active_->close();
  active_ = &next;
  next.setNotify(notify());
  next.setVideoOutput(videoOutput());
  next.setFileName(fileName());
  next.open();
}

void SaverMediaPlayer::play() {
  if (!active_) throw media::MediaError("nothing open");
  active_->play();
}

void SaverMediaPlayer::close() {
  if (active_) active_->close();
}

void SaverMediaPlayer::rewind() {
  if (active_) active_->rewind();
}

void SaverMediaPlayer::setNotify(bool on) {
  // Kept in the base as well, so a backend chosen later gets the same setting in open().
  BasicMediaPlayer::setNotify(on);
  if (active_) active_->setNotify(on);
}

void SaverMediaPlayer::setDisplayRect(const Rect& r) {
  if (active_) active_->setDisplayRect(r);
}

void SaverMediaPlayer::setVideoOutput(media::VideoOutput* output) {
  BasicMediaPlayer::setVideoOutput(output);
  if (active_) active_->setVideoOutput(output);
}

}  // namespace lantern::platform
