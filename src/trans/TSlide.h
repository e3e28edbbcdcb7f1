#pragma once
// The sliding piece: a fixed region of the window in which a picture is shown
// shifted by an offset and clipped to the region. The offset changes by a
// fixed amount per frame until the picture rests in place.
#include "core/Rect.h"

namespace lantern::trans {

class TSlide {
 public:
  // (x0, y0) is the start offset, (dx, dy) its change per frame, region the
  // part of the window (and of the picture) the piece owns.
  void Init(double x0, double y0, int steps, double dx, double dy, Rect region);
  // Advances one frame; false when no frames were left before or after it.
  // A finished piece keeps its last rectangles.
  bool Step();

  [[nodiscard]] Rect sourceRect() const { return sourceRect_; }
  [[nodiscard]] Rect destRect() const { return destRect_; }
  [[nodiscard]] int stepsLeft() const { return stepsLeft_; }

 private:
  int stepsLeft_ = 0;
  double x_ = 0, y_ = 0, dx_ = 0, dy_ = 0;
  Rect region_;
  Rect sourceRect_, destRect_;
};

}  // namespace lantern::trans
