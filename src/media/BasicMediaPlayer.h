#pragma once
// What every media player keeps alike: the file name, the video output,
// the notify flag, and the last report with the handler that hears it. A
// player adds open, play, close, rewind and the video's rectangles, and
// calls reportEnd() when playback has ended.
#include <string>
#include <utility>

#include "media/MediaPlayer.h"

namespace lantern::media {

class BasicMediaPlayer : public MediaPlayer {
 public:
  void setFileName(const std::string& path) override { file_ = path; }
  const std::string& fileName() const override { return file_; }
  void setNotify(bool on) override { notify_ = on; }
  bool notify() const override { return notify_; }
  NotifyValue notifyValue() const override { return value_; }
  void setNotifyHandler(std::function<void()> handler) override { handler_ = std::move(handler); }
  void setVideoOutput(VideoOutput* output) override { output_ = output; }
  VideoOutput* videoOutput() const override { return output_; }

 protected:
  // The end of playback, reported when the notify flag is set: the value is
  // kept for notifyValue() and the handler runs. Answers whether it was.
  bool reportEnd(NotifyValue value) {
    if (!notify_) return false;
    value_ = value;
    if (handler_) handler_();
    return true;
  }

 private:
  std::string file_;
  VideoOutput* output_ = nullptr;
  bool notify_ = false;
  NotifyValue value_ = NotifyValue::Successful;
  std::function<void()> handler_;
};

}  // namespace lantern::media
