// The stretching copy against a per-pixel nearest-neighbour reference, on
// random rectangles that include its fast cases (one source column, unscaled
// width) and rectangles reaching outside both pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "core/Blit.h"

namespace lantern {
namespace {

void referenceStretch(Bitmap32& dst, Rect d, const Bitmap32& src, Rect s) {
  if (d.isEmpty() || s.isEmpty() || src.isEmpty()) return;
  const double xScale = double(s.width()) / d.width(), yScale = double(s.height()) / d.height();
  for (int y = std::max(d.top, 0); y < std::min(d.bottom, dst.height()); ++y) {
    const int sy = std::clamp(s.top + int((y - d.top + 0.5) * yScale), 0,
                              src.height() - 1);
    for (int x = std::max(d.left, 0); x < std::min(d.right, dst.width()); ++x) {
      const int sx = std::clamp(s.left + int((x - d.left + 0.5) * xScale), 0,
                                src.width() - 1);
      dst.setPixel(x, y, src.pixel(sx, sy));
    }
  }
}

TEST(Blit, StretchMatchesPerPixelReference) {
  std::mt19937 rng(21);
  const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  Bitmap32 src(23, 17);
  for (int y = 0; y < 17; ++y)
    for (int x = 0; x < 23; ++x) src.setPixel(x, y, 0xFF000000u | Pixel(x << 8 | y));
  for (int round = 0; round < 2000; ++round) {
    Rect d{pick(-8, 30), pick(-8, 24), 0, 0};
    d.right = d.left + pick(1, 30);
    d.bottom = d.top + pick(1, 24);
    Rect s{pick(-4, 26), pick(-4, 20), 0, 0};
    const int kind = round % 3;  // one column, the destination's width, any width
    s.right = s.left + (kind == 0 ? 1 : kind == 1 ? d.width() : pick(1, 30));
    s.bottom = s.top + (round % 2 ? 1 : pick(1, 24));
    Bitmap32 fast(21, 15, 0xFF123456), plain(21, 15, 0xFF123456);
    stretchRect(fast, d, src, s);
    referenceStretch(plain, d, src, s);
    ASSERT_EQ(fast, plain) << "round " << round;
  }
}

}  // namespace
}  // namespace lantern
