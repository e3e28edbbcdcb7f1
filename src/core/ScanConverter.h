#pragma once
// Turns a polygon with integer corners into the spans of pixels it covers,
// one row at a time from the top.
//
// Pixel (x, y) belongs to the polygon when its centre (x + 0.5, y + 0.5) lies
// inside by the non-zero winding rule. A centre exactly on an edge belongs to
// the side that lies right of the edge (top-left rule); as corners are
// integers, no centre lies on a horizontal edge or a corner. Each edge is
// evaluated from its upper corner in exact integer arithmetic, so two shapes
// that share an edge get the same crossing on every row: every pixel along
// the edge belongs to exactly one of them.
#include <cstdint>
#include <span>
#include <vector>

#include "core/Rect.h"
#include "core/Span.h"

namespace lantern {

class ScanConverter {
 public:
  // Corners are pulled into +-2^27, which keeps the arithmetic within 64 bits.
  static constexpr int kCoordLimit = 1 << 27;

  // Starts the closed polygon through corners (fewer than three cover
  // nothing). Only rows clipTop <= y < clipBottom are scanned.
  void start(std::span<const Point> corners, int clipTop, int clipBottom);

  // True when every row holding pixels of the polygon has been scanned.
  [[nodiscard]] bool done() const { return row_ >= bottom_; }
  // The row that nextRow() scans.
  [[nodiscard]] int row() const { return row_; }
  // The spans of row(), left to right, disjoint and not touching; then moves
  // down one row. The spans stay valid until the next call.
  std::span<const Span> nextRow();

 private:
  struct Edge {
    int first;  // first row crossed
    int last;   // one past the last row crossed
    int winding;
    std::int64_t x;    // first pixel whose centre is at or right of the edge
    std::int64_t rem;  // x - (exact crossing - 0.5), in units of 1/den
    std::int64_t den;
    std::int64_t stepX, stepRem;  // per row: the crossing moves stepX + stepRem/den
  };
  struct Crossing {
    std::int64_t x;
    int winding;
  };
  void step(Edge& e) const;

  std::vector<Edge> edges_;  // by first row
  std::size_t pending_ = 0;  // edges_[pending_..] start below row_
  std::vector<Edge> active_;
  std::vector<Crossing> crossings_;
  std::vector<Span> spans_;
  int row_ = 0;
  int bottom_ = 0;
};

}  // namespace lantern
