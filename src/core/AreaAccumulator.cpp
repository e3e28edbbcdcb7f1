/*
 * Shrinks an image by area averaging into a kept part of the target. splits gives each source
 * column or row the target index it falls in and its shares of that target pixel and the next one.
 * add and addRows spread weighted channels into float sums for the kept rectangle only. finish and
 * finishRow round those sums back into pixels.
 */
#include "core/AreaAccumulator.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace lantern {

// As in AreaScaler: a source pixel is `to` units long, a destination pixel
// `from` units, so the shares of one destination pixel add up to 1.
std::vector<AreaAccumulator::Split> AreaAccumulator::splits(int from, int to) {
  // With target length d ≤ source length s, a source pixel of length d overlaps at most two target
  // pixels of length s. For s = 4 and d = 3, the splits are x0 (0, .75, 0), x1 (0, .25, .5), x2
  // (1, .5, .25) and x3 (2, .75, 0). Each target pixel's shares add up to 1.
  std::vector<Split> out(static_cast<std::size_t>(from));
  const std::int64_t s = from, d = to;
  for (std::int64_t x = 0; x < s; ++x) {
    const std::int64_t start = x * d;
    const std::int64_t dest = start / s;
    const std::int64_t w = std::min((dest + 1) * s, start + d) - start;
    out[std::size_t(x)] = {int(dest), float(double(w) / double(s)), float(double(d - w) / double(s))};
  }
  return out;
}

AreaAccumulator::AreaAccumulator(Size from, Size to, Rect keep)
    : from_(from), to_(to), keep_(keep.clippedTo(to)) {
  // Only shrinking or equal sizes are accepted; growing would need more than two targets per
  // source pixel.
  if (to.width <= 0 || to.height <= 0 || to.width > from.width || to.height > from.height)
    throw std::invalid_argument("AreaAccumulator: the target must be smaller than the source");
  if (keep_.isEmpty()) keep_ = {};
  columns_ = splits(from.width, to.width);
  rows_ = splits(from.height, to.height);
  // The sums hold four float channels for each kept pixel, row by row, starting at the kept
  // rectangle's top-left.
  sums_.assign(std::size_t(keep_.width()) * std::size_t(keep_.height()) * 4, 0.0f);
}

// Adds n source pixels of row y, read at columns x0, x0 + dx and so on. The row's two shares go
// into at most two kept target rows.
void AreaAccumulator::add(int y, int x0, int dx, const Pixel* px, int n) {
  if (y < 0 || y >= from_.height || n <= 0 || keep_.isEmpty()) return;
  const Split r = rows_[std::size_t(y)];
  const int kw = keep_.width(), kh = keep_.height();
  const int topRow = r.dest - keep_.top;
  const bool topKept = topRow >= 0 && topRow < kh;
  const bool belowKept = r.second > 0 && topRow + 1 >= 0 && topRow + 1 < kh;
  // A row that lands wholly outside the kept rows adds nothing.
  if (!topKept && !belowKept) return;
  const std::size_t stride = std::size_t(kw) * 4;
  float* top = topKept ? sums_.data() + std::size_t(topRow) * stride : nullptr;
  float* below = belowKept ? sums_.data() + std::size_t(topRow + 1) * stride : nullptr;
  for (int i = 0, x = x0; i < n && x < from_.width; ++i, x += dx) {
    const Split c = columns_[std::size_t(x)];
    const int col = c.dest - keep_.left;
    const bool firstKept = col >= 0 && col < kw;
    const bool secondKept = col + 1 >= 0 && col + 1 < kw;
    if (!firstKept && !secondKept) continue;
    const Pixel p = px[i];
    // The channels are taken byte by byte from the lowest, and finishRow packs them back in the
    // same order.
    const float ch[4] = {float(p & 0xFF), float((p >> 8) & 0xFF), float((p >> 16) & 0xFF), float(p >> 24)};
    const std::size_t at = std::size_t(col) * 4;
    auto spread = [&](float* line, float share) {
      // A pixel's weight is its row share times its column share. Over one target pixel these
      // products add up to 1, so the sums become averages.
      const float a = share * c.first, b = share * c.second;
      if (firstKept)
        for (int k = 0; k < 4; ++k) line[at + std::size_t(k)] += ch[k] * a;
      if (b > 0 && secondKept)
        for (int k = 0; k < 4; ++k) line[at + 4 + std::size_t(k)] += ch[k] * b;
    };
    if (top) spread(top, r.first);
    if (below) spread(below, r.second);
  }
}

// Adds the same source row for every row in [y0, y1). The row is reduced across once and then
// added to each kept target row with the total of its row shares. For the 4-to-3 rows, a run of
// rows 0..2 gives target row 0 a weight of 1 and row 1 a weight of .5.
void AreaAccumulator::addRows(int y0, int y1, const Pixel* row) {
  y0 = std::max(y0, 0);
  y1 = std::min(y1, from_.height);
  if (y0 >= y1 || keep_.isEmpty()) return;
  const int kw = keep_.width(), kh = keep_.height();
  // Each kept target row's share of the run.
  std::vector<double> weight(std::size_t(kh), 0.0);
  bool any = false;
  for (int y = y0; y < y1; ++y) {
    const Split r = rows_[std::size_t(y)];
    const int d = r.dest - keep_.top;
    if (d >= 0 && d < kh) weight[std::size_t(d)] += r.first, any = true;
    if (r.second > 0 && d + 1 >= 0 && d + 1 < kh) weight[std::size_t(d + 1)] += r.second, any = true;
  }
  // If no row of the run reaches a kept row, the horizontal reduction is skipped.
  if (!any) return;
  // The row reduced across to the kept columns.
  std::vector<double> line(std::size_t(kw) * 4, 0.0);
  for (int x = 0; x < from_.width; ++x) {
    const Split c = columns_[std::size_t(x)];
    const int col = c.dest - keep_.left;
    const Pixel p = row[x];
    const double ch[4] = {double(p & 0xFF), double((p >> 8) & 0xFF), double((p >> 16) & 0xFF), double(p >> 24)};
    if (col >= 0 && col < kw)
      for (int k = 0; k < 4; ++k) line[std::size_t(col) * 4 + std::size_t(k)] += ch[k] * c.first;
    if (c.second > 0 && col + 1 >= 0 && col + 1 < kw)
      for (int k = 0; k < 4; ++k) line[std::size_t(col + 1) * 4 + std::size_t(k)] += ch[k] * c.second;
  }
  const std::size_t stride = std::size_t(kw) * 4;
  for (int d = 0; d < kh; ++d) {
    const double w = weight[std::size_t(d)];
    if (w == 0) continue;
    float* sums = sums_.data() + std::size_t(d) * stride;
    for (std::size_t i = 0; i < stride; ++i) sums[i] += float(line[i] * w);
  }
}

void AreaAccumulator::finish(Bitmap32& out) const {
  out.resize(keep_.width(), keep_.height());
  for (int y = 0; y < keep_.height(); ++y) finishRow(y, out.scanline(y));
}

void AreaAccumulator::finishRow(int y, Pixel* row) const {
  const float* s = sums_.data() + std::size_t(y) * std::size_t(keep_.width()) * 4;
  for (int x = 0; x < keep_.width(); ++x, s += 4) {
    // Sums are rounded and clamped to 0..255 before being packed into the pixel.
    auto channel = [](float v) { return Pixel(std::clamp(std::lround(v), 0L, 255L)); };
    row[x] = channel(s[0]) | channel(s[1]) << 8 | channel(s[2]) << 16 | channel(s[3]) << 24;
  }
}

}  // namespace lantern
