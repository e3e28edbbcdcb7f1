#include "trans/TSlide.h"

#include <cmath>

#include "core/Rounding.h"

namespace lantern::trans {
namespace {

// One axis of a piece: where the region [lo, hi) shows the picture moved by
// offset, and which part of the picture that is. Worked out in doubles: an
// offset far outside the region gives no span rather than an overflow.
struct Span {
  bool visible = false;
  int dst0 = 0, dst1 = 0, src0 = 0, src1 = 0;
};

Span axisSpan(int lo, int hi, double offset) {
  double d0, d1;
  if (offset >= 0) {
    d0 = std::nearbyint(lo + offset);
    d1 = hi;
  } else {
    d0 = lo;
    d1 = std::nearbyint(hi + offset);
  }
  // Visible means d1 >= d0; then both ends lie within [lo, hi].
  if (!(d1 >= d0)) return {};
  const int a = static_cast<int>(d0), b = static_cast<int>(d1);
  if (offset >= 0) return {true, a, b, lo, lo + hi - a};
  return {true, a, b, lo + hi - b, hi};
}

}  // namespace

void TSlide::Init(double x0, double y0, int steps, double dx, double dy, Rect region) {
  x_ = x0;
  y_ = y0;
  stepsLeft_ = steps;
  dx_ = dx;
  dy_ = dy;
  region_ = region;
  sourceRect_ = destRect_ = Rect{};
}

bool TSlide::Step() {
  if (stepsLeft_ <= 0) return false;
  --stepsLeft_;
  x_ += dx_;
  y_ += dy_;
  const Span h = axisSpan(region_.left, region_.right, x_);
  const Span v = axisSpan(region_.top, region_.bottom, y_);
  if (h.visible && v.visible) {
    destRect_ = Rect{h.dst0, v.dst0, h.dst1, v.dst1}.normalized();
    sourceRect_ = Rect{h.src0, v.src0, h.src1, v.src1}.normalized();
  } else {
    destRect_ = sourceRect_ = Rect{};
  }
  return stepsLeft_ > 0;
}

}  // namespace lantern::trans
