#pragma once
// The revealing strip: a rectangle that moves a fixed amount per frame; the
// new picture is copied in place through it, so it shows wherever the strip
// has passed.
#include "core/Rect.h"

namespace lantern::trans {

class TFold {
 public:
  // (x0, y0) is the corner from which the strip extends by the signed
  // (sizeX, sizeY); (dx, dy) its movement per frame; bounds the picture's size.
  void Init(int x0, int y0, int sizeX, int sizeY, int steps, double dx, double dy, Size bounds);
  // Advances one frame; false when no frames were left before or after it.
  bool Step();

  [[nodiscard]] Rect rect() const { return rect_; }  // SourceRect == DestRect
  [[nodiscard]] int stepsLeft() const { return stepsLeft_; }
  // The corner's position, already moved on by the last Step.
  [[nodiscard]] double x() const { return x_; }
  [[nodiscard]] double y() const { return y_; }

 private:
  int width_ = 0, height_ = 0;
  int stepsLeft_ = 0;
  double x_ = 0, y_ = 0, sizeX_ = 0, sizeY_ = 0, dx_ = 0, dy_ = 0;
  Rect rect_;
};

}  // namespace lantern::trans
