#include "trans/SpeedRule.h"

#include <algorithm>
#include <array>

namespace lantern::trans {
namespace {

struct SpeedRow {
  int width;
  std::array<int, 10> frames;  // speeds 1..10
};

// Widths with their own table; every other width uses ((width div speed) div 4) * 4.
constexpr std::array<SpeedRow, 2> kSpeedTable = {{
    {800, {800, 600, 400, 200, 100, 60, 40, 20, 8, 4}},
    {1024, {1024, 768, 400, 256, 128, 64, 32, 16, 8, 4}},
}};

}  // namespace

int frameCountForSpeed(int windowWidth, int speed) {
  speed = std::clamp(speed, 1, 10);
  for (const SpeedRow& row : kSpeedTable)
    if (row.width == windowWidth) return row.frames[std::size_t(speed - 1)];
  // Narrow windows would give 0 (or less): no transition has fewer than 4 frames.
  return std::max(((windowWidth / speed) / 4) * 4, 4);
}

}  // namespace lantern::trans
