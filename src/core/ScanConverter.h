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
  std::span<const Span> nextRow() {
    if (active_.size() != 2) return nextRowOfMany();
    // The common case of a convex shape: one edge in, one out.
    Edge& a = active_[0];
    Edge& b = active_[1];
    std::span<const Span> out;
    if (a.x != b.x) {
      one_ = {int(a.x < b.x ? a.x : b.x), int(a.x < b.x ? b.x : a.x)};
      out = {&one_, 1};
    }
    step(a);
    step(b);
    if (++row_ >= change_) moveTo(row_);
    return out;
  }
  // Scans the remaining rows: emit(y, span) for each span, rows from the top,
  // spans of a row left to right.
  template <class Emit>
  void scanRest(Emit&& emit);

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
  static void step(Edge& e) {
    // x * den - rem is the exact numerator; adding 2 dx = stepX * den +
    // stepRem keeps it so, and rem is brought back into [0, den).
    e.x += e.stepX;
    e.rem -= e.stepRem;
    if (e.rem < 0) {
      e.x += 1;
      e.rem += e.den;
    }
  }
  // Moves to row y (at most the next change of the active edges), retiring
  // and taking up edges there.
  void moveTo(int y);
  // The spans of the active edges' crossings by the non-zero winding rule.
  void windingSpans();
  std::span<const Span> nextRowOfMany();

  std::vector<Edge> edges_;  // by first row
  std::size_t pending_ = 0;  // edges_[pending_..] start below row_
  std::vector<Edge> active_;
  std::vector<Crossing> crossings_;
  std::vector<Span> spans_;
  Span one_;
  int row_ = 0;
  int change_ = 0;  // the next row where an edge starts or ends
  int bottom_ = 0;
};

template <class Emit>
void ScanConverter::scanRest(Emit&& emit) {
  while (!done()) {
    const int until = change_;
    if (active_.size() == 2) {
      // Between changes a convex shape has one edge in and one out.
      Edge a = active_[0], b = active_[1];
      for (int y = row_; y < until; ++y) {
        if (a.x < b.x)
          emit(y, Span{int(a.x), int(b.x)});
        else if (b.x < a.x)
          emit(y, Span{int(b.x), int(a.x)});
        step(a);
        step(b);
      }
      active_[0] = a;
      active_[1] = b;
    } else {
      for (int y = row_; y < until; ++y) {
        windingSpans();
        for (const Span& s : spans_) emit(y, s);
        for (Edge& e : active_) step(e);
      }
    }
    moveTo(until);
  }
}

}  // namespace lantern
