#pragma once
// Pictures that the X server reads straight from this process's memory
// (the MIT-SHM extension). A frame drawn into such a picture reaches a
// window by one request that names its rectangle: the server copies the
// pixels from the shared memory, and nothing is copied on our side.
//
// The server reads a rectangle when it handles the request, after put()
// has returned; awaitRead() returns once it has handled every request sent
// so far (a round trip that the sender starts right after its puts, so that
// its reply is usually in by the time the memory is written again).
//
// Has a connection of its own to the display Qt runs on, so that the
// replies it waits for per frame wake nobody else: open() and allocations
// on the main thread; show(), awaitRead() and put() from any thread (the
// connection is thread-safe; the rest is guarded here). Windows must be 24
// bits deep with 32-bit pixels 0x00RRGGBB (the layout of our pixels, the
// alpha byte ignored); put() answers false for any other window.
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "core/Bitmap32.h"
#include "core/PixelMemory.h"
#include "core/ScreenOutput.h"
#include "platform/X11HostWindow.h"

struct xcb_connection_t;

namespace lantern::platform {

class X11SharedPixels final : public PixelMemory, public ScreenOutput {
 public:
  // Null when the application does not run on X11 or the display has no
  // MIT-SHM. A display on another machine is found out at the first
  // allocation, which then answers null.
  [[nodiscard]] static std::unique_ptr<X11SharedPixels> open();
  ~X11SharedPixels() override;
  X11SharedPixels(const X11SharedPixels&) = delete;
  X11SharedPixels& operator=(const X11SharedPixels&) = delete;

  // A segment attached to the display, or null when none can be had.
  [[nodiscard]] Pixel* allocate(std::size_t pixels) noexcept override;
  void release(Pixel* pixels) noexcept override;

  // Whether window can be drawn from pictures of ours.
  [[nodiscard]] bool suits(X11WindowId window);
  // Shows r of picture (its pixels from this memory) at the same place in
  // window; false when it cannot (a picture on the heap, an unsuitable window).
  bool put(X11WindowId window, const Bitmap32& picture, Rect r);
  // Fills r of window with black.
  void fillBlack(X11WindowId window, Rect r);
  // Sends the requests made so far.
  void flush();

  // As a ScreenOutput: the window that show() draws in (0: none, not ready).
  void showIn(X11WindowId window) { window_ = window; }
  [[nodiscard]] bool ready() const override { return window_.load() != 0; }
  // Puts rects, starts the round trip that awaitRead waits for, and flushes.
  bool show(const Bitmap32& picture, std::span<const Rect> rects) override;
  void awaitRead() override;

 private:
  struct Segment {
    std::uint32_t xid = 0;  // the server's name for it
    int shmid = -1;
  };
  struct Window {
    bool suits = false;
    std::uint32_t gc = 0;
  };
  explicit X11SharedPixels(xcb_connection_t* c) : c_(c) {}
  // With mutex_ held.
  Window& windowOf(X11WindowId id);
  bool putLocked(X11WindowId window, const Bitmap32& picture, Rect r);

  xcb_connection_t* const c_;
  std::atomic<X11WindowId> window_{0};
  std::mutex mutex_;
  std::map<const Pixel*, Segment> segments_;
  std::map<X11WindowId, Window> windows_;
  bool unread_ = false;                // puts sent after the last round trip began
  std::optional<unsigned int> fence_;  // that round trip's sequence number
};

}  // namespace lantern::platform
