#include "core/Fit.h"

#include <cstdint>

#include "core/Rounding.h"

namespace lantern {
namespace {

// The products are 32-bit; wrap like the original integer arithmetic instead
// of overflowing into undefined behaviour.
int mul32(int a, int b) {
  return static_cast<int>(static_cast<std::uint32_t>(static_cast<std::int64_t>(a) * b));
}

}  // namespace

Rect FitRect(int areaW, int areaH, int picW, int picH) {
  if (areaW == 0 || areaH == 0 || picW == 0 || picH == 0) return {0, 0, areaW, areaH};
  int width, height;
  if (double(picW) / picH >= double(areaW) / areaH) {
    width = areaW;
    height = roundEven(double(mul32(picH, areaW)) / picW);
  } else {
    width = roundEven(double(mul32(picW, areaH)) / picH);
    height = areaH;
  }
  const int left = (areaW - width) / 2;
  const int top = (areaH - height) / 2;
  return {left, top, left + width, top + height};
}

}  // namespace lantern
