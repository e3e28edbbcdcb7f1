/*
 * Shrinks a picture streamed top to bottom by box filtering. The constructor fixes each source
 * column's destination column and weight. reduce sums one row across into line_. step spreads that
 * row over acc_[0] (row r_) and acc_[1] (row r_ + 1), and emits and rotates them once r_ is
 * complete. y_ and r_ carry the position between calls, so rows must come in order.
 */
#include "core/AreaScaler.h"

#include <algorithm>
#include <cassert>
#include <stdexcept>

namespace lantern {

// Coordinates are counted in units where a source pixel is `to` long and a
// destination pixel `from` long along each direction, so both grids meet at
// integers and the weights of one destination pixel add up to `from`.
AreaScaler::AreaScaler(Size from, Size to) : from_(from), to_(to) {
  if (to.width <= 0 || to.height <= 0 || to.width > from.width || to.height > from.height)
    throw std::invalid_argument("AreaScaler: the target must be smaller than the source");
  columns_.resize(std::size_t(from.width));
  const std::int64_t sw = from.width, dw = to.width;
  for (std::int64_t x = 0; x < sw; ++x) {
    // Source column x spans [x*dw, x*dw + dw) and destination column d spans [d*sw, d*sw + sw);
    // with dw <= sw a source column reaches at most into dest + 1. Example, 5 to 2: x = 2 spans
    // [4, 6), so dest is 0, w = min(5, 6) - 4 = 1, and the other 1 goes to column 1.
    const std::int64_t start = x * dw;
    const std::int64_t dest = start / sw;
    const std::int64_t w = std::min((dest + 1) * sw, start + dw) - start;
    columns_[std::size_t(x)] = {int(dest), std::uint32_t(w)};
  }
  line_.resize(std::size_t(to.width) * 4);
  acc_[0].assign(line_.size(), 0);
  acc_[1].assign(line_.size(), 0);
  out_.resize(std::size_t(to.width));
}

void AreaScaler::addRow(const Pixel* row, const RowOut& out) {
  assert(y_ < from_.height);
  reduce(row);
  step(out);
}

void AreaScaler::addRows(const Pixel* row, int count, const RowOut& out) {
  count = std::min(count, from_.height - y_);
  if (count <= 0) return;
  reduce(row);
  const std::int64_t sh = from_.height, dh = to_.height;
  const std::size_t n = std::size_t(to_.width) * 4;
  while (count > 0) {
    // The rows that end inside destination row r_ add all their weight to it.
    const std::int64_t boundary = std::int64_t(r_ + 1) * sh;
    // Row y ends before the boundary exactly when y < (boundary - 1) / dh, so that many rows carry
    // full weight dh to r_. For 5 rows to 2 with y_ 0: boundary 5, (5 - 1) / 2 = 2 rows, and the
    // third goes through step.
    const int inside = int(std::min<std::int64_t>(count, std::max<std::int64_t>(0, (boundary - 1) / dh - y_)));
    if (inside > 0) {
      const std::uint64_t w = std::uint64_t(dh) * std::uint64_t(inside);
      for (std::size_t i = 0; i < n; ++i) acc_[0][i] += line_[i] * w;
      y_ += inside;
      count -= inside;
    }
    if (count > 0) {  // the row that reaches the boundary
      step(out);
      --count;
    }
  }
}

void AreaScaler::reduce(const Pixel* row) {
  const std::uint32_t dw = std::uint32_t(to_.width);
  std::fill(line_.begin(), line_.end(), 0);
  std::uint64_t* line = line_.data();
  for (int x = 0; x < from_.width; ++x) {
    const Pixel p = row[x];
    const Column c = columns_[std::size_t(x)];
    std::uint64_t* d = line + std::size_t(c.dest) * 4;
    const std::uint64_t a = c.w;
    const std::uint64_t ch0 = p & 0xFF, ch1 = (p >> 8) & 0xFF, ch2 = (p >> 16) & 0xFF, ch3 = p >> 24;
    d[0] += ch0 * a;
    d[1] += ch1 * a;
    d[2] += ch2 * a;
    d[3] += ch3 * a;
    if (c.w != dw) {  // the pixel straddles two destination columns
      const std::uint64_t b = dw - c.w;
      d[4] += ch0 * b;
      d[5] += ch1 * b;
      d[6] += ch2 * b;
      d[7] += ch3 * b;
    }
  }
}

void AreaScaler::step(const RowOut& out) {
  const std::uint64_t* line = line_.data();
  const std::int64_t sh = from_.height, dh = to_.height;
  const std::int64_t start = std::int64_t(y_) * dh, end = start + dh;
  const std::int64_t boundary = std::int64_t(r_ + 1) * sh;
  // a is the row's part before the boundary and b the rest, which belongs to r_ + 1; for 5 rows to
  // 2, row 2 spans [4, 6), so a = 1 and b = 1.
  const std::uint64_t a = std::uint64_t(std::min(boundary, end) - start);
  const std::uint64_t b = std::uint64_t(dh) - a;
  const std::size_t n = std::size_t(to_.width) * 4;
  for (std::size_t i = 0; i < n; ++i) acc_[0][i] += line[i] * a;
  if (b) {
    for (std::size_t i = 0; i < n; ++i) acc_[1][i] += line[i] * b;
  }
  ++y_;

  if (end >= boundary) {
    // Each destination pixel collects weight sw across and sh down, so the weights sum to
    // from.width * from.height; adding half rounds to the nearest.
    const std::uint64_t total = std::uint64_t(from_.width) * std::uint64_t(from_.height);
    const std::uint64_t half = total / 2;
    const std::uint64_t* s = acc_[0].data();
    for (int x = 0; x < to_.width; ++x, s += 4) {
      out_[std::size_t(x)] = Pixel((s[0] + half) / total) | Pixel((s[1] + half) / total) << 8 |
                             Pixel((s[2] + half) / total) << 16 | Pixel((s[3] + half) / total) << 24;
    }
    out(r_, out_.data());
    // acc_[1] already holds r_ + 1's share of a straddling row, so it becomes the current row and
    // the other is zeroed.
    std::swap(acc_[0], acc_[1]);
    std::fill(acc_[1].begin(), acc_[1].end(), 0);
    ++r_;
  }
}

}  // namespace lantern
