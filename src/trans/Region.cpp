/*
 * Region keeps each row's spans as a slice of one spans_ array, indexed by the rowStart_ offsets.
 * RegionBuilder collects clipped spans from rectangles, round rectangles, ellipses and polygons in
 * any order. buildInto sorts them by row and then by left edge, and feeds them to Region's
 * row-building calls: startRows, pushSpan for each span, endRow for each row, then finish. Those
 * calls merge overlapping spans and trim empty edge rows. Region::combine sweeps the edges of two
 * regions row by row to form their union, intersection, xor or difference into a reused region,
 * and copyThroughRegion copies pixels span by span.
 */
#include "trans/Region.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "core/Rounding.h"

namespace lantern::trans {
namespace {

// Shapes far outside any picture are pulled in to this range, so that doubled
// coordinates and their squares stay within 64 and 128 bits.
constexpr std::int64_t kCoordLimit = ScanConverter::kCoordLimit;

std::int64_t limitCoord(std::int64_t v) { return std::clamp(v, -kCoordLimit, kCoordLimit); }

Rect limited(Rect r) {
  const Rect n = r.normalized();
  return {int(limitCoord(n.left)), int(limitCoord(n.top)), int(limitCoord(n.right)),
          int(limitCoord(n.bottom))};
}

// The floating root is only a first guess. The two loops correct it in both directions, so the
// result is exactly the largest r with r * r <= v.
std::uint64_t isqrt(std::uint64_t v) {
  auto r = static_cast<std::uint64_t>(std::sqrt(static_cast<long double>(v)));
  while (r > 0 && r * r > v) --r;
  while ((r + 1) * (r + 1) <= v) ++r;
  return r;
}

// Tells whether a point that is inside a (a) and inside b (b) belongs to a op b; the final return
// only serves values outside the four enumerators.
bool insideAfter(RegionOp op, bool a, bool b) {
  switch (op) {
    case RegionOp::Union: return a || b;
    case RegionOp::Intersect: return a && b;
    case RegionOp::Xor: return a != b;
    case RegionOp::Subtract: return a && !b;
  }
  return false;
}

}  // namespace

// --- Region ------------------------------------------------------------------

Region Region::fromRect(Rect r) {
  // The builder's bounds are the limited, normalised rectangle itself, so addRect only applies the
  // coordinate limit and reversed corners give the same region.
  Region out;
  RegionBuilder builder(limited(r));
  builder.addRect(r);
  builder.buildInto(out);
  return out;
}

std::span<const Span> Region::row(int y) const {
  if (y < top_ || y >= bottom()) return {};
  const std::size_t k = std::size_t(y - top_);
  // Row k owns spans_[rowStart_[k]] up to, but not including, spans_[rowStart_[k + 1]].
  return {spans_.data() + rowStart_[k], rowStart_[k + 1] - rowStart_[k]};
}

Rect Region::boundingBox() const {
  if (isEmpty()) return {};
  // Spans in a row are sorted and disjoint, so the first span of a row holds its leftmost pixel
  // and the last span its rightmost; empty inner rows are skipped. Top and bottom come straight
  // from top_ because finish leaves no empty edge rows.
  int left = INT_MAX, right = INT_MIN;
  for (int k = 0; k < rowCount(); ++k) {
    if (rowStart_[k] == rowStart_[k + 1]) continue;
    left = std::min(left, spans_[rowStart_[k]].left);
    right = std::max(right, spans_[rowStart_[k + 1] - 1].right);
  }
  return {left, top_, right, bottom()};
}

bool Region::contains(Point p) const {
  for (const Span& s : row(p.y))
    if (p.x >= s.left && p.x < s.right) return true;
  return false;
}

std::int64_t Region::area() const {
  std::int64_t sum = 0;
  for (const Span& s : spans_) sum += s.right - s.left;
  return sum;
}

void Region::clear() {
  top_ = 0;
  rowStart_.clear();
  spans_.clear();
}

void Region::reserve(std::size_t rows, std::size_t spans) {
  // resize touches the pages; clear keeps the capacity.
  rowStart_.resize(std::max(rowStart_.size(), rows + 1));
  spans_.resize(std::max(spans_.size(), spans));
  clear();
}

void Region::startRows(int top) {
  clear();
  top_ = top;
  // The leading 0 is where the first row starts; each endRow appends the end of the row just
  // built.
  rowStart_.push_back(0);
}

void Region::pushSpan(int left, int right) {
  if (left >= right) return;
  // Merging is limited to a span already in the current row, so it needs spans in left order. A
  // span that overlaps or touches the last one extends it: [0,3) then [3,5) become [0,5).
  if (spans_.size() > rowStart_.back() && left <= spans_.back().right) {
    spans_.back().right = std::max(spans_.back().right, right);
    return;
  }
  spans_.push_back({left, right});
}

void Region::finish() {
  if (spans_.empty()) {
    clear();
    return;
  }
  // Both loops stop because spans_ is non-empty, so some row holds a span. Example: top_ 5 and
  // rowStart_ {0,0,2,2}; first = 1 and last = 1, resize gives {0,0,2}, erase gives {0,2}, and top_
  // becomes 6. The offsets stay valid because the dropped leading rows held no spans.
  int first = 0;
  while (rowStart_[first] == rowStart_[first + 1]) ++first;
  int last = rowCount() - 1;
  while (rowStart_[last] == rowStart_[last + 1]) --last;
  rowStart_.resize(std::size_t(last) + 2);
  rowStart_.erase(rowStart_.begin(), rowStart_.begin() + first);
  top_ += first;
}

void Region::combine(const Region& a, const Region& b, RegionOp op, Region& out) {
  int top = 0, bottom = 0;
  // Intersect only needs the rows both regions share, and Subtract only a's rows. Union and Xor
  // need both ranges, but an empty region's top of 0 must not widen them, hence the two isEmpty
  // cases. An empty range skips the loop and leaves out empty.
  const bool onlyA = op == RegionOp::Intersect || op == RegionOp::Subtract;
  if (op == RegionOp::Intersect) {
    top = std::max(a.top(), b.top());
    bottom = std::min(a.bottom(), b.bottom());
  } else if (onlyA || b.isEmpty()) {
    top = a.top();
    bottom = a.bottom();
  } else if (a.isEmpty()) {
    top = b.top();
    bottom = b.bottom();
  } else {
    top = std::min(a.top(), b.top());
    bottom = std::max(a.bottom(), b.bottom());
  }
  out.startRows(top);
  for (int y = top; y < bottom; ++y) {
    const std::span<const Span> ra = a.row(y), rb = b.row(y);
    // Sweep the span edges of both rows from left to right.
    std::size_t i = 0, j = 0;
    // inA and inB say whether the sweep lies inside a span of a or of b. Edges at the same x flip
    // both flags at once, so no zero-width span is pushed. Union example: [0,4) and [2,6) start at
    // 0, stay inside at 2 and 4, and push [0,6) at 6.
    bool inA = false, inB = false, inside = false;
    int start = 0;
    while (i < ra.size() || j < rb.size()) {
      const int xa = i < ra.size() ? (inA ? ra[i].right : ra[i].left) : INT_MAX;
      const int xb = j < rb.size() ? (inB ? rb[j].right : rb[j].left) : INT_MAX;
      const int x = std::min(xa, xb);
      if (xa == x) {
        if (inA) ++i;
        inA = !inA;
      }
      if (xb == x) {
        if (inB) ++j;
        inB = !inB;
      }
      const bool now = insideAfter(op, inA, inB);
      if (now != inside) {
        if (now) start = x;
        else out.pushSpan(start, x);
        inside = now;
      }
    }
    // Every row is ended, even an empty one, so row indexes stay aligned with y; finish trims the
    // edge rows.
    out.endRow();
  }
  out.finish();
}

// --- RegionBuilder -------------------------------------------------------------

void RegionBuilder::reset(Rect bounds) {
  bounds_ = bounds;
  spans_.clear();
  // The compaction threshold starts at the larger of the minimum and the capacity spans_ already
  // has, so a buffer grown earlier is filled before any compaction.
  compactAt_ = std::max(kCompactMin, spans_.capacity());
}

void RegionBuilder::reserve(std::size_t rows, std::size_t spans) {
  // Resizing up and back down keeps the larger capacity and touches the memory without leaving
  // extra elements.
  const std::size_t had = spans_.size();
  spans_.resize(std::max(had, spans));
  spans_.resize(had);
  sorted_.resize(std::max(sorted_.size(), spans));
  rowOffsets_.resize(std::max(rowOffsets_.size(), rows + 1));
}

void RegionBuilder::emit(int y, std::int64_t left, std::int64_t right) {
  // Clipping happens in 64 bits against the int bounds, so the narrowing casts below are in range.
  left = std::max<std::int64_t>(left, bounds_.left);
  right = std::min<std::int64_t>(right, bounds_.right);
  if (left >= right) return;
  if (spans_.size() >= compactAt_) compact();
  spans_.push_back({y, int(left), int(right)});
}

void RegionBuilder::compact() {
  // The union goes through buildInto and back into spans_. The threshold becomes at least twice
  // the compacted count, so the next compaction waits until the list has doubled.
  buildInto(compacted_);
  spans_.clear();
  for (int y = compacted_.top(); y < compacted_.bottom(); ++y)
    for (const Span& s : compacted_.row(y)) spans_.push_back({y, s.left, s.right});
  compactAt_ = std::max(compactAt_, 2 * spans_.size());
}

void RegionBuilder::addRect(Rect r) {
  // limited normalises the corners and clamps them before clipping to bounds.
  const Rect c = limited(r).intersected(bounds_);
  if (c.isEmpty()) return;
  for (int y = c.top; y < c.bottom; ++y) emit(y, c.left, c.right);
}

void RegionBuilder::addEllipse(Rect box) {
  const Rect b = limited(box);
  // An ellipse is a round rectangle whose corner ellipse spans the whole box.
  addRoundRect(b, b.width(), b.height());
}

void RegionBuilder::addRoundRect(Rect r, int ellipseWidth, int ellipseHeight) {
  const Rect rect = limited(r);
  // Corner ellipse, at most as large as the rectangle.
  const std::int64_t ew = std::min<std::int64_t>(std::llabs(ellipseWidth), rect.width());
  const std::int64_t eh = std::min<std::int64_t>(std::llabs(ellipseHeight), rect.height());
  // Zero width or height, from the arguments or an empty rectangle, means no rounding.
  if (ew <= 0 || eh <= 0) {
    addRect(rect);
    return;
  }
  // Doubled coordinates: pixel centres are odd, the corner ellipses' centres
  // are (2 left + ew or 2 right - ew, 2 top + eh or 2 bottom - eh).
  const std::int64_t cxLeft = 2 * std::int64_t(rect.left) + ew;
  const std::int64_t cxRight = 2 * std::int64_t(rect.right) - ew;
  const std::int64_t cyTop = 2 * std::int64_t(rect.top) + eh;
  const std::int64_t cyBottom = 2 * std::int64_t(rect.bottom) - eh;
  // Only rows inside the bounds are visited; emit clips the x range.
  const int y0 = std::max(rect.top, bounds_.top), y1 = std::min(rect.bottom, bounds_.bottom);
  for (int y = y0; y < y1; ++y) {
    const std::int64_t py = 2 * std::int64_t(y) + 1;
    std::int64_t dy = 0;
    // dy is how far the pixel centre lies beyond the nearer corner centre. Rows between the corner
    // centres are full width. With top 0, bottom 10 and eh 4, cyTop is 4: row 0 (py 1) gets dy 3,
    // and row 2 (py 5) gets dy 0.
    if (py < cyTop) dy = cyTop - py;
    else if (py > cyBottom) dy = py - cyBottom;
    if (dy == 0) {
      emit(y, rect.left, rect.right);
      continue;
    }
    // Largest reach d (doubled) with (d / ew)^2 + (dy / eh)^2 <= 1, i.e.
    // d^2 eh^2 <= ew^2 (eh^2 - dy^2); dy < eh here, as py lies inside the rectangle.
    using Wide = unsigned __int128;
    // Coordinates are limited to +-2^27, so ew and eh are at most 2^28. The product can reach
    // 2^112, hence 128 bits; divided by eh^2 it fits in 64 bits again.
    const Wide q = Wide(ew * ew) * Wide(eh * eh - dy * dy);
    // Example, a 4 x 4 circle at the origin, row 0: dy 3 gives q = 16 * 7 = 112; 112 / 16 = 7, and
    // isqrt gives d = 2. With cxLeft = cxRight = 4, the span is [ceilDiv(1, 2), floorDiv(5, 2) +
    // 1) = [1, 3).
    const auto d = static_cast<std::int64_t>(isqrt(static_cast<std::uint64_t>(q / Wide(eh * eh))));
    // Pixels whose doubled centre 2x + 1 lies in [cxLeft - d, cxRight + d].
    emit(y, std::max<std::int64_t>(ceilDiv(cxLeft - d - 1, 2), rect.left),
         std::min<std::int64_t>(floorDiv(cxRight + d - 1, 2) + 1, rect.right));
  }
}

void RegionBuilder::addPolygon(std::span<const Point> points) {
  // The converter is given only the rows of the bounds, and emit clips each span's x range to
  // them.
  scan_.start(points, bounds_.top, bounds_.bottom);
  scan_.scanRest([this](int y, Span s) { emit(y, s.left, s.right); });
}

void RegionBuilder::addTriangle(Point a, Point b, Point c) {
  const Point points[3] = {a, b, c};
  addPolygon(points);
}

// The result is a union because, once each row's spans are sorted, pushSpan merges overlapping
// ones.
void RegionBuilder::buildInto(Region& out) {
  out.clear();
  if (spans_.empty()) return;
  int minY = INT_MAX, maxY = INT_MIN;
  for (const RowSpan& s : spans_) {
    minY = std::min(minY, s.y);
    maxY = std::max(maxY, s.y);
  }
  // Counting sort by row; afterwards rowOffsets_[k] is the end of row k.
  const std::size_t rows = std::size_t(maxY - minY) + 1;
  rowOffsets_.assign(rows + 1, 0);
  // Counting each row into slot k + 1 and then taking prefix sums makes rowOffsets_[k] the start
  // of row k. Placing a span advances that start, so it ends at the row's end. Rows 5, 7, 5 give
  // counts {0,2,0,1}, prefix sums {0,2,2,3}, and {2,2,3,3} after placing.
  for (const RowSpan& s : spans_) ++rowOffsets_[std::size_t(s.y - minY) + 1];
  for (std::size_t k = 1; k <= rows; ++k) rowOffsets_[k] += rowOffsets_[k - 1];
  sorted_.resize(spans_.size());
  for (const RowSpan& s : spans_) sorted_[rowOffsets_[std::size_t(s.y - minY)]++] = s;

  out.startRows(minY);
  std::uint32_t begin = 0;
  for (std::size_t k = 0; k < rows; ++k) {
    const std::uint32_t end = rowOffsets_[k];
    const auto first = sorted_.begin() + begin, last = sorted_.begin() + end;
    const auto byLeft = [](const RowSpan& l, const RowSpan& r) { return l.left < r.left; };
    // The sort is skipped when a row's spans already arrived in left order, as they do with one
    // span per row.
    if (!std::is_sorted(first, last, byLeft)) std::sort(first, last, byLeft);
    for (auto it = first; it != last; ++it) out.pushSpan(it->left, it->right);
    out.endRow();
    begin = end;
  }
  out.finish();
}

// --- Copy through a region -------------------------------------------------------

void copyThroughRegion(Bitmap32& dst, const Bitmap32& src, const Region& region) {
  // Columns are limited to the narrower picture and rows to the region and both pictures; each
  // span is then clipped to [0, width) before copying.
  const int width = std::min(dst.width(), src.width());
  const int y0 = std::max(region.top(), 0);
  const int y1 = std::min({region.bottom(), dst.height(), src.height()});
  for (int y = y0; y < y1; ++y) {
    Pixel* out = dst.scanline(y);
    const Pixel* in = src.scanline(y);
    for (const Span& s : region.row(y)) {
      const int l = std::max(s.left, 0), r = std::min(s.right, width);
      if (l < r) std::memcpy(out + l, in + l, std::size_t(r - l) * sizeof(Pixel));
    }
  }
}

}  // namespace lantern::trans
