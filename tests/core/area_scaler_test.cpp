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

// What a truncated file leaves: rows of one colour after those it held.
// Added as a run, they sum as row by row would (exactly in order, within
// float rounding out of order); a kept part holds the sums of the whole
// target there.
TEST(AreaScaler, RunsOfOneRowAndKeptParts) {
  std::mt19937 rng(11);
  struct Case { Size from, to; int held; Rect keep; };
  const Case cases[] = {
      {{40, 30}, {10, 10}, 7, {2, 3, 9, 8}}, {{37, 23}, {5, 7}, 0, {0, 0, 5, 7}},
      {{9, 90}, {4, 4}, 31, {1, 0, 2, 4}},  {{16, 8}, {16, 3}, 8, {5, 1, 16, 2}},
      {{13, 500}, {2, 7}, 1, {0, 6, 2, 7}}, {{6, 6}, {6, 6}, 3, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from.width) + "x" + std::to_string(c.from.height) + " held " + std::to_string(c.held));
    constexpr Pixel kFill = 0xFF3C5A78;
    Bitmap32 in(c.from.width, c.from.height, kFill);
    for (int y = 0; y < c.held; ++y)
      for (int x = 0; x < in.width(); ++x) in.setPixel(x, y, Pixel(rng()));

    Bitmap32 runs(c.to.width, c.to.height, 0x12345678);
    AreaScaler s(in.size(), c.to);
    const auto emit = [&](int r, const Pixel* row) { std::copy_n(row, c.to.width, runs.scanline(r)); };
    for (int y = 0; y < c.held; ++y) s.addRow(in.scanline(y), emit);
    s.addRows(in.scanline(c.from.height - 1), c.from.height - c.held, emit);
    EXPECT_EQ(s.rowsAdded(), c.from.height);
    EXPECT_EQ(runs, shrink(in, c.to));

    AreaAccumulator rowByRow(in.size(), c.to), asRun(in.size(), c.to), part(in.size(), c.to, c.keep);
    for (int y = 0; y < c.from.height; ++y) {
      rowByRow.add(y, 0, 1, in.scanline(y), in.width());
      part.add(y, 0, 1, in.scanline(y), in.width());
    }
    for (int y = 0; y < c.held; ++y) asRun.add(y, 0, 1, in.scanline(y), in.width());
    asRun.addRows(c.held, c.from.height, in.scanline(c.from.height - 1));
    Bitmap32 a, b, kept;
    rowByRow.finish(a);
    asRun.finish(b);
    part.finish(kept);
    for (int y = 0; y < c.to.height; ++y)
      for (int x = 0; x < c.to.width; ++x)
        for (int ch = 0; ch < 32; ch += 8)
          EXPECT_LE(std::abs(int((a.pixel(x, y) >> ch) & 0xFF) - int((b.pixel(x, y) >> ch) & 0xFF)), 1);
    ASSERT_EQ(kept.size(), c.keep.size());
    for (int y = 0; y < kept.height(); ++y)
      for (int x = 0; x < kept.width(); ++x) EXPECT_EQ(kept.pixel(x, y), a.pixel(c.keep.left + x, c.keep.top + y));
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
