/*
 * A fold strip is a rectangle stretching from a corner by a signed size. Init stores the corner,
 * size, movement per frame, frame count and picture size, and clears the rectangle. Each Step
 * rounds and orders the two corners and clips them to the picture. The rectangle is kept only when
 * an unrounded edge lies within the picture on both axes; otherwise it is empty. The corner then
 * moves on.
 */
#include "trans/TFold.h"

#include <algorithm>

#include "core/Rounding.h"

namespace lantern::trans {

void TFold::Init(int x0, int y0, int sizeX, int sizeY, int steps, double dx, double dy,
                 Size bounds) {
  x_ = x0;
  y_ = y0;
  sizeX_ = sizeX;
  sizeY_ = sizeY;
  stepsLeft_ = steps;
  dx_ = dx;
  dy_ = dy;
  width_ = bounds.width;
  height_ = bounds.height;
  rect_ = {};
}

bool TFold::Step() {
  if (stepsLeft_ <= 0) return false;
  --stepsLeft_;
  const double x2 = x_ + sizeX_, y2 = y_ + sizeY_;
  // Taking min and max orders the corners, so a negative size such as sizeX -10 from x 50 gives
  // left 40 and right 50.
  Rect r{roundEven(std::min(x_, x2)), roundEven(std::min(y_, y2)), roundEven(std::max(x_, x2)),
         roundEven(std::max(y_, y2))};
  r.left = std::max(r.left, 0);
  r.top = std::max(r.top, 0);
  r.right = std::min(r.right, width_);
  r.bottom = std::min(r.bottom, height_);
  const auto within = [](double v, int hi) { return v >= 0 && v <= hi; };
  const bool visible = (within(x_, width_) || within(x2, width_)) &&
                       (within(y_, height_) || within(y2, height_));
  rect_ = visible ? r : Rect{};
  x_ += dx_;
  y_ += dy_;
  return stepsLeft_ > 0;
}

}  // namespace lantern::trans
