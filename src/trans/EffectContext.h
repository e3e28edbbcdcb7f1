#pragma once
// What a family routine works with while a transition runs on the worker: the
// three pictures, the rectangles of the next repaint, the repaints themselves
// (run on the main thread while the worker waits) and the frame pacing.
#include <cstdint>
#include <functional>

#include "core/Bitmap32.h"
#include "core/Clock.h"
#include "core/Random.h"
#include "trans/TransitionFlags.h"
#include "trans/TransitionTarget.h"

namespace lantern::trans {

enum class PictureSource { New, Old, Work };

// One repaint as it was asked for. frame counts the family's frames from 1;
// the engine's final repaint has frame 0.
struct RepaintRecord {
  int frame = 0;
  PictureSource source = PictureSource::New;
  Rect sourceRect;
  Rect destRect;
};

using RepaintObserver = std::function<void(const RepaintRecord&)>;
// Told when a frame's drawing is over (its number, from 1), before the wait
// for the next one; on the worker thread.
using FrameObserver = std::function<void(int frame)>;

// The three frame-sized pictures of a transition. A finished transition hands
// them back so that the next one reuses their memory.
struct PictureBuffers {
  Bitmap32 newPicture;
  Bitmap32 oldPicture;
  Bitmap32 workPicture;
};

class EffectContext {
 public:
  struct Setup {
    TransitionTarget& target;
    MainThreadInvoker& invoker;
    TransitionFlags& flags;
    Clock& clock;
    Random& random;
    int frameCount = 32;     // FrameCount of the transition
    int frameInterval = 9;   // minimum ms between two frame starts
    RepaintObserver observer;  // optional: sees every repaint
    FrameObserver frameEnded;  // optional: sees the end of every frame
  };

  // newPicture must have the target's size; OldPicture is read from the target
  // (on the calling thread, which must be the main thread). The pictures'
  // buffers are reused when the context is reused through reset().
  EffectContext(Setup setup, const Bitmap32& newPicture, PictureBuffers reuse = {});
  void reset(const Bitmap32& newPicture);
  // Gives the pictures' memory away (the context's pictures are empty after).
  [[nodiscard]] PictureBuffers releaseBuffers();

  // The pictures.
  Bitmap32 newPicture;
  Bitmap32 oldPicture;
  Bitmap32 workPicture;
  [[nodiscard]] int width() const { return newPicture.width(); }
  [[nodiscard]] int height() const { return newPicture.height(); }
  [[nodiscard]] int frameCount() const { return frameCount_; }
  [[nodiscard]] int frameInterval() const { return frameInterval_; }
  [[nodiscard]] Random& random() { return random_; }

  // The rectangles of the next repaint.
  Rect sourceRect;
  Rect destRect;

  // Repaints: copy sourceRect of the picture onto destRect of the target, on
  // the main thread, and wait for it.
  void paint(PictureSource source);
  // Sets both rectangles to r and repaints from source.
  void paintRect(PictureSource source, Rect r) {
    sourceRect = destRect = r;
    paint(source);
  }

  // Pacing. beginFrame takes the frame's start tick and counts the frame;
  // waitForNextFrame sleeps in 1 ms steps until frameInterval ms have passed
  // since that tick (absolute 32-bit difference, so a wrapping tick count never
  // stalls) or a stop is requested.
  void beginFrame();
  void waitForNextFrame();
  // Ends the frame in progress, if any, and tells the frame observer. The
  // frame loop calls it after drawing; waitForNextFrame, beginFrame and the
  // engine call it too, so a family with its own loop needs no extra call.
  void finishFrame();
  [[nodiscard]] bool stopRequested() const { return flags_.stop.load(std::memory_order_relaxed); }
  [[nodiscard]] bool closing() const { return flags_.closing.load(std::memory_order_relaxed); }
  // Frames begun so far (the frame number of the current frame); the final
  // repaint does not count as a frame.
  [[nodiscard]] int framesDrawn() const { return frameNumber_; }

  // The frame loops; every family runs its frames through one of them.
  // runFrameLoop (slide, unfold, zoom): draw a frame; stop when it reports no
  // piece left or a stop is requested; otherwise wait and draw the next. No
  // wait after the last.
  template <class DrawFrame>
  void runFrameLoop(DrawFrame&& drawFrame) {
    for (;;) {
      beginFrame();
      const bool more = drawFrame();
      finishFrame();
      if (!more || stopRequested()) return;
      waitForNextFrame();
    }
  }
  // runFramesWaitingAfterEach (the other families): the stop flag is tested
  // before every frame; hasFrame() then decides whether there is one to draw
  // (it may advance the family's pieces) and drawFrame() draws it; every drawn
  // frame, the last one included, is followed by the wait.
  template <class HasFrame, class DrawFrame>
  void runFramesWaitingAfterEach(HasFrame&& hasFrame, DrawFrame&& drawFrame) {
    while (!stopRequested() && hasFrame()) {
      beginFrame();
      drawFrame();
      waitForNextFrame();
    }
  }

  // The engine's final repaint (frame number 0 in records).
  void paintFinal();

 private:
  const Bitmap32& picture(PictureSource s) const;

  TransitionTarget& target_;
  MainThreadInvoker& invoker_;
  TransitionFlags& flags_;
  Clock& clock_;
  Random& random_;
  int frameCount_;
  int frameInterval_;
  RepaintObserver observer_;
  FrameObserver frameEnded_;
  std::uint32_t frameStartTick_ = 0;
  int frameNumber_ = 0;
  bool frameOpen_ = false;
  bool finalRepaint_ = false;
};

}  // namespace lantern::trans
