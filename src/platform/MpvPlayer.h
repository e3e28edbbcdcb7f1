#pragma once
// The media player on libmpv: sound files and video clips.
//
// With a video output set, open() loads a clip paused, for its size, and
// its frames are drawn in software into memory (MpvFrameRenderer) and handed
// to the output at the display rectangle's size and place; play() goes on
// from there. Without one a file plays without video. End-of-file and errors
// arrive from mpv's threads as a wakeup; the events are then drained on the
// thread that owns the player, and a report reaches the notify handler from
// that thread's event loop, never from inside a player call. Frames reach
// the output the same way, and none of a closed file ever does.
//
// Destroy the player while its video output and the event loop still live.
#include <QElapsedTimer>
#include <QObject>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "media/BasicMediaPlayer.h"
#include "platform/MpvFrameRenderer.h"

struct mpv_handle;
struct mpv_event;

namespace lantern::platform {

class MpvPlayer final : public media::BasicMediaPlayer {
 public:
  using Options = std::vector<std::pair<std::string, std::string>>;
  // The options the saver plays with; `overrides` are set after them (tests
  // send the sound to a file: {"ao", "pcm"}, {"ao-pcm-file", path}).
  [[nodiscard]] static Options defaultOptions();

  // Throws MediaError when libmpv cannot be set up.
  explicit MpvPlayer(const Options& overrides = {});
  ~MpvPlayer() override;
  MpvPlayer(const MpvPlayer&) = delete;
  MpvPlayer& operator=(const MpvPlayer&) = delete;

  void open() override;
  void play() override;
  void close() override;
  void rewind() override;
  Rect displayRect() const override { return natural_; }
  void setDisplayRect(const Rect& r) override;

  // The playback position in seconds (tests), -1 when nothing plays.
  [[nodiscard]] double position() const;
  // How long open() waits for a file to load.
  static constexpr int kOpenTimeoutMs = 10'000;
  // How long open() then waits for the first picture of a clip whose
  // container does not tell its size.
  static constexpr int kPictureTimeoutMs = 3'000;

  // Opens a file as the saver would, without sound, picture or playing, and
  // answers its video's size (empty for sound alone). Throws MediaError when
  // the file cannot be opened. For tools that check files before use.
  [[nodiscard]] static Rect probe(const std::string& path);

 private:
  void drain();
  void waitForLoad();
  void handle(const mpv_event& event);
  enum class Load { Sound, Probe, Video };
  void loadCurrentFile(Load how);
  void report(media::NotifyValue value);
  void setProperty(const char* name, const char* value);
  [[nodiscard]] Rect videoSize();
  [[nodiscard]] Load reloadKind() const { return videoOn_ ? Load::Video : Load::Sound; }
  void showFrame(const Bitmap32& pixels, Size size);
  void noteAudioOutput();

  mpv_handle* h_ = nullptr;
  QObject context_;  // queued drains and reports die with the player
  Rect natural_;
  Rect displayRect_;
  std::int64_t entry_ = -1;      // playlist entry of the open file; -1: none
  bool loaded_ = false;          // the open file has loaded
  bool failed_ = false;          // ... or failed to load
  std::string failure_;
  bool ended_ = false;           // it played to its end (or broke off)
  bool videoOn_ = false;         // loaded with its picture, for the video output
  bool firstFrame_ = false;      // a frame of the open file has been shown
  QElapsedTimer sinceOpen_;      // the first frame's delay
  std::string ao_;               // the audio outputs asked for
  std::unique_ptr<MpvFrameRenderer> renderer_;  // made for the first video
  std::uint64_t generation_ = 0; // bumped by open and close: stale reports are dropped
};

}  // namespace lantern::platform
