#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "core/AreaAccumulator.h"
#include "core/AreaScaler.h"

namespace lantern {
namespace {

Bitmap32 shrink(const Bitmap32& in, Size to) {
  Bitmap32 out(to.width, to.height, 0x12345678);
  AreaScaler s(in.size(), to);
  int emitted = 0;
  for (int y = 0; y < in.height(); ++y)
    s.addRow(in.scanline(y), [&](int r, const Pixel* row) {
      EXPECT_EQ(r, emitted++);
      std::copy_n(row, to.width, out.scanline(r));
    });
  EXPECT_EQ(emitted, to.height);
  return out;
}

// The same with the pixels summed out of order: rows from the bottom, each
// as its even columns and then its odd ones (as interlaced pictures come).
Bitmap32 shrinkScattered(const Bitmap32& in, Size to) {
  AreaAccumulator acc(in.size(), to);
  std::vector<Pixel> part(std::size_t(in.width()));
  for (int y = in.height() - 1; y >= 0; --y)
    for (int x0 = 0; x0 < 2; ++x0) {
      int n = 0;
      for (int x = x0; x < in.width(); x += 2) part[std::size_t(n++)] = in.pixel(x, y);
      acc.add(y, x0, 2, part.data(), n);
    }
  Bitmap32 out;
  acc.finish(out);
  return out;
}

// The mean of the source area under each destination pixel, in doubles.
double areaMean(const Bitmap32& in, Size to, int X, int Y, int channel) {
  const double fx = double(in.width()) / to.width, fy = double(in.height()) / to.height;
  double sum = 0;
  for (int y = 0; y < in.height(); ++y) {
    const double oy = std::max(0.0, std::min(y + 1.0, (Y + 1) * fy) - std::max(double(y), Y * fy));
    if (oy <= 0) continue;
    for (int x = 0; x < in.width(); ++x) {
      const double ox = std::max(0.0, std::min(x + 1.0, (X + 1) * fx) - std::max(double(x), X * fx));
      sum += ox * oy * ((in.pixel(x, y) >> (8 * channel)) & 0xFF);
    }
  }
  return sum / (fx * fy);
}

TEST(AreaScaler, MatchesTheAreaMeanForAnyRatio) {
  std::mt19937 rng(7);
  struct Case { Size from, to; };
  const Case cases[] = {
      {{40, 30}, {10, 10}}, {{37, 23}, {5, 7}}, {{9, 9}, {4, 4}}, {{16, 8}, {16, 3}},
      {{13, 5}, {2, 5}},    {{7, 3}, {1, 1}},   {{6, 6}, {6, 6}},
  };
  for (const Case& c : cases) {
    Bitmap32 in(c.from.width, c.from.height);
    for (int y = 0; y < in.height(); ++y)
      for (int x = 0; x < in.width(); ++x) in.setPixel(x, y, Pixel(rng()));
    // In order exactly rounded; out of order in floats, a hair more.
    for (const auto& [out, slack] : {std::pair{shrink(in, c.to), 1e-9}, std::pair{shrinkScattered(in, c.to), 1e-3}})
      for (int Y = 0; Y < c.to.height; ++Y)
        for (int X = 0; X < c.to.width; ++X)
          for (int ch = 0; ch < 4; ++ch) {
            const double want = areaMean(in, c.to, X, Y, ch);
            EXPECT_LE(std::abs(int((out.pixel(X, Y) >> (8 * ch)) & 0xFF) - want), 0.5 + slack)
                << c.from.width << "x" << c.from.height << " -> " << c.to.width << "x" << c.to.height
                << " at " << X << "," << Y << " channel " << ch << (slack > 1e-6 ? " scattered" : "");
          }
  }
}

TEST(AreaScaler, LinePatternBecomesItsAverage) {
  // One white column in every four: a quarter of white everywhere.
  Bitmap32 in(64, 16, 0xFF000000);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 64; x += 4) in.setPixel(x, y, 0xFFFFFFFF);
  const Bitmap32 out = shrink(in, {16, 4});
  EXPECT_EQ(out, Bitmap32(16, 4, 0xFF404040));  // 255 / 4 = 63.75
}

TEST(AreaScaler, RefusesToGrow) {
  EXPECT_THROW(AreaScaler({4, 4}, {5, 4}), std::invalid_argument);
  EXPECT_THROW(AreaScaler({4, 4}, {4, 0}), std::invalid_argument);
  EXPECT_THROW(AreaAccumulator({4, 4}, {4, 5}), std::invalid_argument);
}

}  // namespace
}  // namespace lantern
