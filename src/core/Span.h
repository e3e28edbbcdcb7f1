#pragma once
// The pixels left <= x < right of one row.
namespace lantern {

struct Span {
  int left = 0;
  int right = 0;
  [[nodiscard]] constexpr bool isEmpty() const { return right <= left; }
  friend constexpr bool operator==(Span, Span) = default;
};

}  // namespace lantern
