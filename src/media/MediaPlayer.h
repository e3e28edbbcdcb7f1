#pragma once
// The one media player of the saver: music and video clips go through it.
//
// It works like a classic media control: set a file name, open it, play it,
// close it. While the notify flag is set, the end of playback is reported
// once through the notify handler; notifyValue() then tells how it ended.
// close() never reports. A player that has not reported anything yet
// answers Successful, so a first direct call of the handler passes its test.
//
// Video frames go to the video output (VideoOutput.h), set before open():
// without one a file plays as sound alone. The display rectangle, set
// before play(), is where in the output the frames are drawn and so the
// size they are rendered at.
#include <functional>
#include <stdexcept>
#include <string>

#include "core/Rect.h"
#include "media/VideoOutput.h"

namespace lantern::media {

class MediaError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class NotifyValue { Successful, Superseded, Aborted, Failure };

class MediaPlayer {
 public:
  virtual ~MediaPlayer() = default;

  virtual void setFileName(const std::string& path) = 0;
  [[nodiscard]] virtual const std::string& fileName() const = 0;

  // Opens the file named by fileName(), ready to play from its start.
  // Throws MediaError when it cannot be opened (missing, damaged, a format
  // no backend plays).
  virtual void open() = 0;
  virtual void play() = 0;
  // Stops and closes whatever is open; no report. Harmless when nothing is.
  virtual void close() = 0;
  // Back to the start of the open media (also after its end).
  virtual void rewind() = 0;

  virtual void setNotify(bool on) = 0;
  [[nodiscard]] virtual bool notify() const = 0;
  [[nodiscard]] virtual NotifyValue notifyValue() const = 0;
  // Called on the owner's thread when a report is made.
  virtual void setNotifyHandler(std::function<void()> handler) = 0;

  // Right after open(): the video's own size at (0, 0); empty for sound.
  [[nodiscard]] virtual Rect displayRect() const = 0;
  // Where in the video output the frames are drawn.
  virtual void setDisplayRect(const Rect& r) = 0;
  // Null: no video output (a melody, or a clip played for its sound).
  virtual void setVideoOutput(VideoOutput* output) = 0;
  [[nodiscard]] virtual VideoOutput* videoOutput() const = 0;
};

}  // namespace lantern::media
