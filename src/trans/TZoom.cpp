/*
 * Moves a rectangle's edges by real amounts each step and rounds its corners to pixels, halves to
 * even, for drawing.
 */
#include "trans/TZoom.h"

#include "core/Rounding.h"

namespace lantern::trans {

void TZoom::Init(int x0, int y0, int sizeX0, int sizeY0, int steps, EdgeSteps edges,
                 Rect sourceArea) {
  x_ = x0;
  y_ = y0;
  sizeX_ = sizeX0;
  sizeY_ = sizeY0;
  stepsLeft_ = steps;
  edges_ = edges;
  sourceArea_ = sourceArea;
  // Both rectangles stay empty until the first Step, so nothing is drawn before it.
  destRect_ = sourceRect_ = Rect{};
}

bool TZoom::Step() {
  if (stepsLeft_ <= 0) return false;
  --stepsLeft_;
  // The size follows the far edges: right = x + sizeX moves by edges_.right.
  x_ += edges_.left;
  y_ += edges_.top;
  sizeX_ += edges_.right - edges_.left;
  sizeY_ += edges_.bottom - edges_.top;
  destRect_ = {roundEven(x_), roundEven(y_), roundEven(x_ + sizeX_), roundEven(y_ + sizeY_)};
  sourceRect_ = sourceArea_;
  return stepsLeft_ > 0;
}

}  // namespace lantern::trans
