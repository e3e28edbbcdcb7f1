#pragma once
// What a transition draws on, and how the worker reaches it. The worker never
// touches the target itself: each repaint is a call that the main thread runs
// while the worker waits.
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
