#include "core/AreaAccumulator.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace lantern {

// As in AreaScaler: a source pixel is `to` units long, a destination pixel
// `from` units, so the shares of one destination pixel add up to 1.
std::vector<AreaAccumulator::Split> AreaAccumulator::splits(int from, int to) {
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

AreaAccumulator::AreaAccumulator(Size from, Size to)
    : from_(from), to_(to) {
  if (to.width <= 0 || to.height <= 0 || to.width > from.width || to.height > from.height)
    throw std::invalid_argument("AreaAccumulator: the target must be smaller than the source");
  columns_ = splits(from.width, to.width);
  rows_ = splits(from.height, to.height);
  sums_.assign(std::size_t(to.width) * std::size_t(to.height) * 4, 0.0f);
}

void AreaAccumulator::add(int y, int x0, int dx, const Pixel* px, int n) {
  if (y < 0 || y >= from_.height || n <= 0) return;
  const Split r = rows_[std::size_t(y)];
  const std::size_t stride = std::size_t(to_.width) * 4;
  float* top = sums_.data() + std::size_t(r.dest) * stride;
  float* below = r.second > 0 ? top + stride : nullptr;
  for (int i = 0, x = x0; i < n && x < from_.width; ++i, x += dx) {
    const Pixel p = px[i];
    const float ch[4] = {float(p & 0xFF), float((p >> 8) & 0xFF), float((p >> 16) & 0xFF), float(p >> 24)};
    const Split c = columns_[std::size_t(x)];
    const std::size_t at = std::size_t(c.dest) * 4;
    auto spread = [&](float* line, float share) {
      const float a = share * c.first, b = share * c.second;
      for (int k = 0; k < 4; ++k) line[at + std::size_t(k)] += ch[k] * a;
      if (b > 0)
        for (int k = 0; k < 4; ++k) line[at + 4 + std::size_t(k)] += ch[k] * b;
    };
    spread(top, r.first);
    if (below) spread(below, r.second);
  }
}

void AreaAccumulator::finish(Bitmap32& out) const {
  out.resize(to_.width, to_.height);
  const float* s = sums_.data();
  for (int y = 0; y < to_.height; ++y) {
    Pixel* row = out.scanline(y);
    for (int x = 0; x < to_.width; ++x, s += 4) {
      auto channel = [](float v) { return Pixel(std::clamp(std::lround(v), 0L, 255L)); };
      row[x] = channel(s[0]) | channel(s[1]) << 8 | channel(s[2]) << 16 | channel(s[3]) << 24;
    }
  }
}

}  // namespace lantern
