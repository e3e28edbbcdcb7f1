#pragma once
// The zooming piece: a rectangle whose four edges move by fixed real amounts
// per step, into which a fixed source area of the new picture is drawn scaled.
#include "core/Rect.h"

namespace lantern::trans {

class TZoom {
 public:
  // Movement of each edge per step.
  struct EdgeSteps {
    double left = 0, top = 0, right = 0, bottom = 0;
  };

  // (x0, y0) is the top-left corner, (sizeX0, sizeY0) the start size.
  void Init(int x0, int y0, int sizeX0, int sizeY0, int steps, EdgeSteps edges, Rect sourceArea);
  // Moves the edges one step and updates the rectangles; false when no steps
  // were left before or after it (with none left before, nothing changes).
  bool Step();

  [[nodiscard]] Rect destRect() const { return destRect_; }
  [[nodiscard]] Rect sourceRect() const { return sourceRect_; }
  [[nodiscard]] int stepsLeft() const { return stepsLeft_; }

 private:
  int stepsLeft_ = 0;
  double x_ = 0, y_ = 0, sizeX_ = 0, sizeY_ = 0;
  EdgeSteps edges_;
  Rect sourceArea_;
  Rect destRect_;
  Rect sourceRect_;
};

}  // namespace lantern::trans
