#pragma once
// A set of pixels kept as spans: for every row from top() to bottom() - 1 a
// sorted list of disjoint, non-touching x-intervals [left, right). Rows with
// nothing in them may sit between others; the first and the last row always
// hold a span, so two regions with the same pixels compare equal.
//
// Shapes are rasterised by pixel centres: pixel (x, y) belongs to a shape when
// the point (x + 0.5, y + 0.5) lies inside it; polygons go through the
// ScanConverter, whose top-left rule makes shapes that share an edge neither
// overlap nor leave a gap.
#include <cstdint>
#include <span>
#include <vector>

#include "core/Bitmap32.h"
#include "core/Rect.h"
#include "core/ScanConverter.h"
#include "core/Span.h"

namespace lantern::trans {

enum class RegionOp { Union, Intersect, Xor, Subtract };

class Region {
 public:
  Region() = default;
  [[nodiscard]] static Region fromRect(Rect r);

  [[nodiscard]] bool isEmpty() const { return spans_.empty(); }
  [[nodiscard]] int top() const { return top_; }
  [[nodiscard]] int bottom() const { return top_ + rowCount(); }
  // The spans of row y; empty outside top()..bottom() - 1.
  [[nodiscard]] std::span<const Span> row(int y) const;
  [[nodiscard]] Rect boundingBox() const;
  [[nodiscard]] bool contains(Point p) const;
  [[nodiscard]] std::int64_t area() const;
  [[nodiscard]] std::size_t spanCount() const { return spans_.size(); }
  void clear();
  // Makes room for rows and spans now (touching the memory), so that later
  // regions up to that size allocate nothing.
  void reserve(std::size_t rows, std::size_t spans);

  // out := a op b, reusing out's buffers; out must be neither a nor b.
  static void combine(const Region& a, const Region& b, RegionOp op, Region& out);

  friend bool operator==(const Region&, const Region&) = default;

 private:
  friend class RegionBuilder;
  [[nodiscard]] int rowCount() const {
    return rowStart_.empty() ? 0 : static_cast<int>(rowStart_.size()) - 1;
  }
  // Building row by row: startRows, then per row its spans in order (touching
  // or overlapping ones are merged) and endRow; finish drops empty edge rows.
  void startRows(int top);
  void pushSpan(int left, int right);
  void endRow() { rowStart_.push_back(static_cast<std::uint32_t>(spans_.size())); }
  void finish();

  int top_ = 0;
  std::vector<std::uint32_t> rowStart_;  // rowCount() + 1 offsets into spans_
  std::vector<Span> spans_;
};

// Collects the union of shapes, clipped to a bounding rectangle, and turns it
// into a Region. Its buffers are kept between uses, so building one region per
// frame allocates nothing once they have grown.
class RegionBuilder {
 public:
  explicit RegionBuilder(Rect bounds = {}) : bounds_(bounds) {}
  // Empties the builder and sets the rectangle that later shapes are clipped to.
  void reset(Rect bounds);
  [[nodiscard]] Rect bounds() const { return bounds_; }
  // True when nothing inside the bounds has been added.
  [[nodiscard]] bool isEmpty() const { return spans_.empty(); }
  // As Region::reserve, for the spans of the shapes added between builds.
  void reserve(std::size_t rows, std::size_t spans);

  // Corners are ordered first (a rectangle given right-to-left is the same
  // rectangle). Coordinates are limited to +-2^27.
  void addRect(Rect r);
  // The ellipse inscribed in box.
  void addEllipse(Rect box);
  // A rectangle with corners rounded by an ellipse ellipseWidth x ellipseHeight,
  // limited to the rectangle's size (so a rectangle smaller than the ellipse
  // gives an ellipse); an ellipse of zero width or height gives the rectangle.
  void addRoundRect(Rect r, int ellipseWidth, int ellipseHeight);
  // The closed polygon through points, filled by the non-zero winding rule.
  void addPolygon(std::span<const Point> points);
  void addTriangle(Point a, Point b, Point c);

  // out := the union of everything added.
  void buildInto(Region& out);

 private:
  struct RowSpan {
    int y;
    int left;
    int right;
  };
  void emit(int y, std::int64_t left, std::int64_t right);
  // Replaces the spans collected so far by their union, so that many
  // overlapping shapes cost memory in proportion to the union, not the sum.
  void compact();

  Rect bounds_;
  std::vector<RowSpan> spans_;
  std::size_t compactAt_ = kCompactMin;
  static constexpr std::size_t kCompactMin = std::size_t(1) << 16;
  Region compacted_;
  std::vector<RowSpan> sorted_;
  std::vector<std::uint32_t> rowOffsets_;
  ScanConverter scan_;
};

// Copies the pixels of src that lie in region onto the same places of dst;
// parts of the region outside either picture are skipped.
void copyThroughRegion(Bitmap32& dst, const Bitmap32& src, const Region& region);

}  // namespace lantern::trans
