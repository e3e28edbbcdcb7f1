#include "core/ScanConverter.h"

#include <algorithm>
#include <climits>

#include "core/Rounding.h"

namespace lantern {
namespace {

std::int64_t limited(int v) {
  return std::clamp<std::int64_t>(v, -ScanConverter::kCoordLimit, ScanConverter::kCoordLimit);
}

}  // namespace

void ScanConverter::start(std::span<const Point> corners, int clipTop, int clipBottom) {
  edges_.clear();
  active_.clear();
  pending_ = 0;
  row_ = change_ = bottom_ = 0;
  if (corners.size() < 3) return;
  int top = INT_MAX, bottom = INT_MIN;
  for (std::size_t k = 0; k < corners.size(); ++k) {
    const Point a = corners[k], b = corners[(k + 1) % corners.size()];
    const std::int64_t ay = limited(a.y), by = limited(b.y);
    if (ay == by) continue;
    // Walked from the upper corner whichever way the polygon runs, so an edge
    // shared by two polygons comes out the same in both.
    const bool down = by > ay;
    const std::int64_t x0 = limited(down ? a.x : b.x), y0 = down ? ay : by;
    const std::int64_t x1 = limited(down ? b.x : a.x), y1 = down ? by : ay;
    const int first = int(std::max<std::int64_t>(y0, clipTop));
    const int last = int(std::min<std::int64_t>(y1, clipBottom));
    if (first >= last) continue;
    // Row y's centre line y + 0.5 meets the edge at xc; the first pixel whose
    // centre is at or right of it is ceil(xc - 0.5), where
    // xc - 0.5 = (2 x0 dy + (2y + 1 - 2 y0) dx - dy) / (2 dy).
    const std::int64_t dx = x1 - x0, dy = y1 - y0;
    Edge e{};
    e.first = first;
    e.last = last;
    e.winding = down ? 1 : -1;
    e.den = 2 * dy;
    const std::int64_t num = 2 * x0 * dy + (2 * std::int64_t(first) + 1 - 2 * y0) * dx - dy;
    e.x = ceilDiv(num, e.den);
    e.rem = e.x * e.den - num;
    e.stepX = floorDiv(2 * dx, e.den);
    e.stepRem = 2 * dx - e.stepX * e.den;
    edges_.push_back(e);
    top = std::min(top, first);
    bottom = std::max(bottom, last);
  }
  if (edges_.empty()) return;
  std::sort(edges_.begin(), edges_.end(),
            [](const Edge& l, const Edge& r) { return l.first < r.first; });
  bottom_ = bottom;
  change_ = top;
  moveTo(top);
}

void ScanConverter::moveTo(int y) {
  row_ = y;
  if (y < change_) return;
  for (std::size_t k = 0; k < active_.size();) {
    if (active_[k].last <= y) {
      active_[k] = active_.back();
      active_.pop_back();
    } else {
      ++k;
    }
  }
  // Rows without edges lie only between separate parts of the clipped range.
  if (active_.empty() && pending_ < edges_.size()) row_ = y = std::max(y, edges_[pending_].first);
  while (pending_ < edges_.size() && edges_[pending_].first <= y)
    active_.push_back(edges_[pending_++]);
  change_ = pending_ < edges_.size() ? edges_[pending_].first : bottom_;
  for (const Edge& e : active_) change_ = std::min(change_, e.last);
}

void ScanConverter::windingSpans() {
  spans_.clear();
  crossings_.clear();
  for (const Edge& e : active_) crossings_.push_back({e.x, e.winding});
  for (std::size_t k = 1; k < crossings_.size(); ++k)
    for (std::size_t j = k; j > 0 && crossings_[j - 1].x > crossings_[j].x; --j)
      std::swap(crossings_[j - 1], crossings_[j]);
  int winding = 0;
  std::int64_t start = 0;
  for (const Crossing& c : crossings_) {
    const int before = winding;
    winding += c.winding;
    if (before == 0 && winding != 0) {
      start = c.x;
    } else if (before != 0 && winding == 0 && start < c.x) {
      if (!spans_.empty() && spans_.back().right >= start)
        spans_.back().right = int(c.x);
      else
        spans_.push_back({int(start), int(c.x)});
    }
  }
}

std::span<const Span> ScanConverter::nextRowOfMany() {
  if (done()) return {};
  windingSpans();
  for (Edge& e : active_) step(e);
  if (++row_ >= change_) moveTo(row_);
  return spans_;
}

}  // namespace lantern
