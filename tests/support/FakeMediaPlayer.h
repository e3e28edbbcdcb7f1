#pragma once
// A media player for tests of the media decisions: it logs every command and
// plays nothing; finish() stands for the end of playback.
#include <string>
#include <vector>

#include "media/MediaPlayer.h"

namespace lantern::testing {

class FakeMediaPlayer final : public media::MediaPlayer {
 public:
  std::vector<std::string> log;     // "open <file>", "play", "close", "rewind"
  std::vector<std::string> opened;  // files opened, in order
  bool failOpen = false;            // open() throws, as for a damaged file
  Rect videoSize;                   // displayRect() after a video's open
  bool isOpen = false;
  bool playing = false;

  void setFileName(const std::string& path) override { file_ = path; }
  const std::string& fileName() const override { return file_; }
  void open() override {
    log.push_back("open " + file_);
    if (failOpen) throw media::MediaError("cannot open " + file_);
    opened.push_back(file_);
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
  void setNotify(bool on) override { notify_ = on; }
  bool notify() const override { return notify_; }
  media::NotifyValue notifyValue() const override { return value_; }
  void setNotifyHandler(std::function<void()> h) override { handler_ = std::move(h); }
  Rect displayRect() const override { return window_ ? videoSize : Rect{}; }
  void setDisplayRect(const Rect& r) override { displayRect_ = r; }
  void setDisplayWindow(media::NativeWindow w) override { window_ = w; }
  media::NativeWindow displayWindow() const override { return window_; }

  // Playback of the open file ends; reported when the notify flag is set.
  // Answers whether a report was made.
  bool finish(media::NotifyValue how = media::NotifyValue::Successful) {
    if (!playing) return false;
    playing = false;
    if (!notify_) return false;
    value_ = how;
    if (handler_) handler_();
    return true;
  }
  [[nodiscard]] Rect lastDisplayRect() const { return displayRect_; }

 private:
  std::string file_;
  bool notify_ = false;
  media::NotifyValue value_ = media::NotifyValue::Successful;
  std::function<void()> handler_;
  media::NativeWindow window_ = 0;
  Rect displayRect_;
};

}  // namespace lantern::testing
