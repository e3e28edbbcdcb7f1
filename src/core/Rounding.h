#pragma once
// Geometry is computed in doubles and turned into pixels by rounding to the
// nearest integer with halves to even; integer division truncates toward zero.
#include <cmath>
#include <cstdint>

namespace lantern {

[[nodiscard]] inline int roundEven(double v) {
  // nearbyint follows the current rounding mode, which the program never changes
  // from round-to-nearest-even.
  return static_cast<int>(std::nearbyint(v));
}

[[nodiscard]] inline int ceilInt(double v) { return static_cast<int>(std::ceil(v)); }

// a * b in 32 bits: the products of the sizing rules wrap as 32-bit integer
// arithmetic does, where a plain int product would overflow into undefined
// behaviour.
[[nodiscard]] constexpr int wrappingMul32(int a, int b) {
  return static_cast<int>(static_cast<std::uint32_t>(static_cast<std::int64_t>(a) * b));
}

// n / d rounded down and up; d > 0.
[[nodiscard]] constexpr std::int64_t floorDiv(std::int64_t n, std::int64_t d) {
  return n >= 0 ? n / d : -((-n + d - 1) / d);
}
[[nodiscard]] constexpr std::int64_t ceilDiv(std::int64_t n, std::int64_t d) {
  return n >= 0 ? (n + d - 1) / d : -((-n) / d);
}

// a * b / c with the product in 64 bits, rounded half away from zero like the
// classic MulDiv; c == 0 gives -1.
[[nodiscard]] inline int mulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  const std::int64_t p = std::int64_t(a) * b;
  const std::int64_t half = (c < 0 ? -std::int64_t(c) : c) / 2;
  const bool negative = (p < 0) != (c < 0);
  const std::int64_t ap = p < 0 ? -p : p;
  const std::int64_t ac = c < 0 ? -std::int64_t(c) : c;
  const std::int64_t q = (ap + half) / ac;
  return static_cast<int>(negative ? -q : q);
}

}  // namespace lantern
