#pragma once
// The strips of the unfold, line, sweep and download effects (23..64): for
// each effect, the TFold::Init arguments of every strip it uses, in slot
// order. Pure: a function of the effect, the picture's size and the frame
// count only.
#include <array>
#include <cassert>

#include "core/Rect.h"

namespace lantern::trans {

// One strip's TFold::Init arguments (the picture's size is added at Init).
struct FoldArgs {
  int x0 = 0, y0 = 0;        // corner the strip extends from
  int sizeX = 0, sizeY = 0;  // signed extent from the corner
  int steps = 0;             // frames the strip moves
  double dx = 0, dy = 0;     // movement per frame
  friend bool operator==(const FoldArgs&, const FoldArgs&) = default;
};

// The strips of one effect; at most 32.
class StripList {
 public:
  static constexpr int kCapacity = 32;

  // Arguments come as doubles so that the effect tables can be written with
  // exact "/" division; every position, extent and step count they pass is a
  // whole number, saturated here to the int range.
  void add(double x0, double y0, double sizeX, double sizeY, double steps, double dx, double dy);

  [[nodiscard]] int size() const { return count_; }
  [[nodiscard]] bool empty() const { return count_ == 0; }
  [[nodiscard]] const FoldArgs& operator[](int i) const {
    assert(i >= 0 && i < count_);
    return items_[static_cast<std::size_t>(i)];
  }
  [[nodiscard]] const FoldArgs* begin() const { return items_.data(); }
  [[nodiscard]] const FoldArgs* end() const { return items_.data() + count_; }

 private:
  std::array<FoldArgs, kCapacity> items_{};
  int count_ = 0;
};

// Number of strips the effect with this sub-number (1..42, effect 23..64)
// uses; 0 for other numbers.
[[nodiscard]] int unfoldStripCount(int subNumber);

// The strips of that effect for a picture of the given size and frameCount
// frames (values below 1 count as 1); empty for other sub-numbers.
[[nodiscard]] StripList unfoldStrips(int subNumber, Size picture, int frameCount);

}  // namespace lantern::trans
