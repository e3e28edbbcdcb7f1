#pragma once
// A window's Surface as the target of a transition: frames are drawn on its
// screen picture, which the window then repaints.
#include "core/Blit.h"
#include "core/Surface.h"
#include "trans/TransitionTarget.h"

namespace lantern::trans {

class SurfaceTarget final : public TransitionTarget {
 public:
  explicit SurfaceTarget(Surface& surface) : surface_(surface) {}
  Size size() const override { return surface_.size(); }
  void readInto(Bitmap32& out) override { out.assign(surface_.screen()); }
  void copyFrom(const Bitmap32& src, Rect srcRect, Rect dstRect) override {
    surface_.copyToScreen(src, srcRect, dstRect);
  }

 private:
  Surface& surface_;
};

}  // namespace lantern::trans
