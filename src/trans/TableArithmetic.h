#pragma once
// The arithmetic the effect tables are written in. Values stay doubles until
// they become pixels: ceiling, nearest with halves to even, and integer
// division truncating toward zero (a division by 0 gives 0). Families that
// draw regions take int coordinates, held within the range regions take.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/Rounding.h"

namespace lantern::trans::table {

[[nodiscard]] inline double ceiling(double v) { return std::ceil(v); }
[[nodiscard]] inline double nearest(double v) { return std::nearbyint(v); }
[[nodiscard]] inline double quot(double a, double b) {
  const auto d = static_cast<std::int64_t>(b);
  return d == 0 ? 0.0 : double(static_cast<std::int64_t>(a) / d);
}

// The largest coordinate a region is given, either way.
inline constexpr double kCoordinateLimit = 268435456.0;
[[nodiscard]] inline int ceilingInt(double v) { return ceilInt(std::clamp(v, -kCoordinateLimit, kCoordinateLimit)); }
[[nodiscard]] inline int nearestInt(double v) { return roundEven(std::clamp(v, -kCoordinateLimit, kCoordinateLimit)); }

}  // namespace lantern::trans::table
