#pragma once
// A window's Surface as the target of a transition: frames are drawn on its
// screen picture, which the window then repaints; when the screen lives in
// memory the display reads, the worker draws on it straight and shows the
// frames itself.
#include "core/Blit.h"
#include "core/Surface.h"
#include "trans/TransitionTarget.h"

namespace lantern::trans {

class SurfaceTarget final : public TransitionTarget {
 public:
  explicit SurfaceTarget(Surface& surface) : surface_(surface) {}
  Size size() const override { return surface_.size(); }
  void readInto(Bitmap32& out) override { surface_.readScreen(out); }
  void copyFrom(const Bitmap32& src, Rect srcRect, Rect dstRect) override {
    surface_.copyToScreen(src, srcRect, dstRect);
  }
  bool lend(Bitmap32& keep) override { return surface_.lendScreen(keep); }
  Bitmap32* borrow() override { return surface_.borrowScreen(); }
  void show(std::span<const Rect> rects) override { surface_.showBorrowed(rects); }
  void giveBack() override { surface_.giveBackScreen(); }
  void endLoan() override { surface_.endLoan(); }

 private:
  Surface& surface_;
};

}  // namespace lantern::trans
