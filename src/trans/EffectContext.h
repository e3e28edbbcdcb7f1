#pragma once
// What a family routine works with while a transition runs on the worker: the
// three pictures, the rectangles of the next repaint, the repaints themselves
// (run on the main thread while the worker waits) and the frame pacing.
//
// When the target lends its own picture (TransitionTarget::lend), the frames
// are drawn straight into it: work() is then the target's picture, a repaint
// from the work picture copies nothing, one from the new or old picture
// copies onto it, and the rectangles drawn in a frame are shown together at
// the frame's end. The target is held while the worker draws and let go
// while it waits for the next frame.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/Bitmap32.h"
#include "core/Clock.h"
#include "core/Random.h"
#include "core/RowSplitter.h"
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
  ~EffectContext();  // ends a loan that never started
  EffectContext(const EffectContext&) = delete;
  EffectContext& operator=(const EffectContext&) = delete;
  void reset(const Bitmap32& newPicture);
  // Gives the pictures' memory away (the context's pictures are empty after).
  [[nodiscard]] PictureBuffers releaseBuffers();

  // The pictures. Families draw their frames in work(): workPicture, or the
  // target's own picture while the worker draws on it.
  Bitmap32 newPicture;
  Bitmap32 oldPicture;
  Bitmap32 workPicture;
  [[nodiscard]] Bitmap32& work() { return *work_; }
  [[nodiscard]] int width() const { return newPicture.width(); }
  [[nodiscard]] int height() const { return newPicture.height(); }
  [[nodiscard]] int frameCount() const { return frameCount_; }
  [[nodiscard]] int frameInterval() const { return frameInterval_; }
  [[nodiscard]] Random& random() { return random_; }
  // Shares the rows of a large drawing with a helper thread (null on a
  // machine with one processor); for the kernels that take one.
  [[nodiscard]] RowSplitter* rowSplitter() { return rowSplitter_.get(); }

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
  // waitForNextFrame sleeps until frameInterval ms have passed since that
  // tick (absolute 32-bit difference, so a wrapping tick count never stalls)
  // or a stop is requested, whichever comes first.
  void beginFrame();
  void waitForNextFrame();
  // Ends the frame in progress, if any, and tells the frame observer. The
  // frame loop calls it after drawing; waitForNextFrame, beginFrame and the
  // engine call it too, so a family with its own loop needs no extra call.
  void finishFrame();
  [[nodiscard]] bool stopRequested() const { return flags_.stop.raised(); }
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

  // Worker: the effect starts drawing (takes the target's picture when it was
  // lent) and has ended (shows what is left and ends the loan).
  void startDrawing();
  void stopDrawing();

 private:
  const Bitmap32& picture(PictureSource s) const;
  // Drawing on the target's picture: show this frame's rectangles; let it go
  // and take it again (which waits until the display has read them).
  void showDrawn();
  void giveBackTarget();
  void borrowTarget();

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
  // Lending: lent_ from construction until stopDrawing (or until the target
  // takes its picture back); held_ while the worker holds the target.
  bool lent_ = false;
  bool held_ = false;
  bool shownSinceBorrow_ = false;  // the display may still be reading
  Bitmap32* work_ = &workPicture;
  std::vector<Rect> drawn_;  // drawn on the target this frame, not yet shown
  std::unique_ptr<RowSplitter> rowSplitter_;
};

}  // namespace lantern::trans
