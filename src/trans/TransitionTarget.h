#pragma once
// What a transition draws on, and how the worker reaches it. As a rule the
// worker never touches the target itself: each repaint is a call that the
// main thread runs while the worker waits. A target may instead lend its own
// picture (a window's screen picture in memory the display reads): the
// worker then draws its frames straight into it and shows them itself.
#include <span>

#include "core/Bitmap32.h"
#include "trans/MainThreadInvoker.h"

namespace lantern::trans {

class TransitionTarget {
 public:
  virtual ~TransitionTarget() = default;
  [[nodiscard]] virtual Size size() const = 0;
  // The pixels the target shows now, 1:1 from (0, 0); main thread only.
  virtual void readInto(Bitmap32& out) = 0;
  // Copies srcRect of src onto dstRect of the target, stretching when the two
  // differ in size; main thread only.
  virtual void copyFrom(const Bitmap32& src, Rect srcRect, Rect dstRect) = 0;

  // Lending (Surface has the details). Main thread, as a transition is set
  // up: whether the worker may draw on the target's own picture; keep (the
  // worker's, of the target's size) receives its pixels if the target takes
  // it back before the end.
  virtual bool lend(Bitmap32& keep) {
    (void)keep;
    return false;
  }
  // Worker: the picture to draw on, once the main thread and the display are
  // done with it; null once taken back.
  virtual Bitmap32* borrow() { return nullptr; }
  // Worker, holding the picture: shows rects of it.
  virtual void show(std::span<const Rect> rects) { (void)rects; }
  // Worker: lets the picture go until the next borrow.
  virtual void giveBack() {}
  // Worker: no more borrows.
  virtual void endLoan() {}
};

// A target that is just a picture (tests, tools, the panel's offscreen runs).
class BitmapTarget final : public TransitionTarget {
 public:
  explicit BitmapTarget(Bitmap32& canvas) : canvas_(canvas) {}
  Size size() const override { return canvas_.size(); }
  void readInto(Bitmap32& out) override { out.assign(canvas_); }
  void copyFrom(const Bitmap32& src, Rect srcRect, Rect dstRect) override;
  [[nodiscard]] Bitmap32& canvas() { return canvas_; }

 private:
  Bitmap32& canvas_;
};

}  // namespace lantern::trans
