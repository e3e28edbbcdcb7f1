#pragma once
// A media player for tests of the media decisions: it logs every command and
// plays nothing; finish() stands for the end of playback.
#include <string>
#include <vector>

#include "media/BasicMediaPlayer.h"

namespace lantern::testing {

class FakeMediaPlayer final : public media::BasicMediaPlayer {
 public:
  std::vector<std::string> log;     // "open <file>", "play", "close", "rewind"
  std::vector<std::string> opened;  // files opened, in order
  bool failOpen = false;            // open() throws, as for a damaged file
  Rect videoSize;                   // displayRect() after a video's open
  bool isOpen = false;
  bool playing = false;

  void open() override {
    log.push_back("open " + fileName());
    if (failOpen) throw media::MediaError("cannot open " + fileName());
    opened.push_back(fileName());
    isOpen = true;
  }
  void play() override {
    log.push_back("play");
    playing = isOpen;
  }
  void close() override {
    log.push_back("close");
    isOpen = playing = false;
  }
  void rewind() override { log.push_back("rewind"); }
  Rect displayRect() const override { return videoOutput() ? videoSize : Rect{}; }
  void setDisplayRect(const Rect& r) override { displayRect_ = r; }

  // Playback of the open file ends; reported when the notify flag is set.
  // Answers whether a report was made.
  bool finish(media::NotifyValue how = media::NotifyValue::Successful) {
    if (!playing) return false;
    playing = false;
    return reportEnd(how);
  }
  [[nodiscard]] Rect lastDisplayRect() const { return displayRect_; }

  // A frame of one colour at the display rectangle's size, handed to the
  // video output as the real player does. False without an output.
  bool showFrame(Pixel colour) {
    if (!videoOutput() || displayRect_.isEmpty()) return false;
    frame_.resize(displayRect_.width(), displayRect_.height(), colour);
    videoOutput()->showFrame(frame_, displayRect_);
    return true;
  }

 private:
  Rect displayRect_;
  Bitmap32 frame_;
};

}  // namespace lantern::testing
