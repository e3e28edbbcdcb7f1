#pragma once
// Integer geometry value types. A rectangle covers left <= x < right and
// top <= y < bottom, as every copy and clip in the program uses it.
#include <algorithm>
#include <cstdint>

namespace lantern {

struct Point {
  int x = 0;
  int y = 0;
  friend constexpr bool operator==(Point, Point) = default;
};

struct Size {
  int width = 0;
  int height = 0;
  [[nodiscard]] constexpr bool isEmpty() const { return width <= 0 || height <= 0; }
  [[nodiscard]] constexpr std::int64_t area() const {
    return isEmpty() ? 0 : std::int64_t(width) * height;
  }
  friend constexpr bool operator==(Size, Size) = default;
};

struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  [[nodiscard]] static constexpr Rect fromSize(Size s) { return {0, 0, s.width, s.height}; }
  [[nodiscard]] static constexpr Rect fromXYWH(int x, int y, int w, int h) {
    return {x, y, x + w, y + h};
  }

  [[nodiscard]] constexpr int width() const { return right - left; }
  [[nodiscard]] constexpr int height() const { return bottom - top; }
  [[nodiscard]] constexpr Size size() const { return {width(), height()}; }
  [[nodiscard]] constexpr bool isEmpty() const { return right <= left || bottom <= top; }
  [[nodiscard]] constexpr bool contains(Point p) const {
    return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
  }

  [[nodiscard]] constexpr Rect intersected(const Rect& o) const {
    return {std::max(left, o.left), std::max(top, o.top), std::min(right, o.right),
            std::min(bottom, o.bottom)};
  }
  // Left/top raised to 0, right/bottom lowered to the size; may come out empty.
  [[nodiscard]] constexpr Rect clippedTo(Size s) const { return intersected(fromSize(s)); }
  [[nodiscard]] constexpr Rect translated(int dx, int dy) const {
    return {left + dx, top + dy, right + dx, bottom + dy};
  }
  // Orders the corners so that left <= right and top <= bottom.
  [[nodiscard]] constexpr Rect normalized() const {
    return {std::min(left, right), std::min(top, bottom), std::max(left, right),
            std::max(top, bottom)};
  }

  friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace lantern
