#pragma once
// The video of a libmpv player drawn in software into memory (libmpv's
// render API, "vo=libmpv"), for the show's own picture: no window of the
// player's, so it works in a host's window as in ours.
//
// libmpv says when a frame is due from a thread of its own; a render thread
// of ours then renders it at the target size and hands it to the thread
// that made the renderer, through that thread's event loop. Only the newest
// rendered frame is handed over, so a busy owner skips frames instead of
// queueing them, and the owner's thread never waits for a frame to be drawn.
//
// Make the renderer before the player loads a video, and destroy it before
// the player's handle (it stops its thread first).
#include <QObject>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include "core/Bitmap32.h"
#include "core/Rect.h"

struct mpv_handle;
struct mpv_render_context;

namespace lantern::platform {

class MpvFrameRenderer {
 public:
  // `pixels` holds the frame at its top-left, `size` large (its rows may be
  // longer). Called on the owner's thread.
  using Deliver = std::function<void(const Bitmap32& pixels, Size size)>;

  // Throws MediaError when libmpv has no software renderer.
  MpvFrameRenderer(mpv_handle* player, Deliver deliver);
  ~MpvFrameRenderer();
  MpvFrameRenderer(const MpvFrameRenderer&) = delete;
  MpvFrameRenderer& operator=(const MpvFrameRenderer&) = delete;

  // Owner's thread: frames are rendered at `size` from now on, the current
  // one at once. Empty: frames are rendered but handed to nobody. A frame
  // rendered for an earlier target is never handed over.
  void setTarget(Size size);

 private:
  void run();      // the render thread
  void publish();  // the owner's thread: hands over the newest frame
  [[nodiscard]] bool renderInto(Bitmap32& into, Size size);

  mpv_render_context* context_ = nullptr;
  Deliver deliver_;
  QObject owner_;  // queued hand-overs die with the renderer

  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  bool update_ = false;     // libmpv has something new
  bool redraw_ = false;     // the target changed: draw the current frame again
  bool hasFrame_ = false;   // a frame has been rendered since the last target
  Size target_;
  std::uint64_t epoch_ = 0; // bumped by every new target
  Bitmap32 ready_;          // rendered, not yet handed over
  Size readySize_;
  std::uint64_t readyEpoch_ = 0;
  bool readyFull_ = false;
  bool posted_ = false;     // a hand-over is queued

  Bitmap32 back_;           // the render thread's
  Bitmap32 front_;          // the owner's: the frame handed over last
  std::thread thread_;
};

}  // namespace lantern::platform
