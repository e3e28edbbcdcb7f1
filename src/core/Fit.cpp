/*
 * Computes the centred, aspect-kept rectangle for a picture inside an area: the relatively wider
 * side fills the area, and the other is scaled and rounded half-to-even.
 */
#include "core/Fit.h"

#include "core/Rounding.h"

namespace lantern {

Rect FitRect(int areaW, int areaH, int picW, int picH) {
  if (areaW == 0 || areaH == 0 || picW == 0 || picH == 0) return {0, 0, areaW, areaH};
  int width, height;
  // For a 1600x900 picture in an 800x800 area, 1.78 >= 1, so the width is 800, the height is
  // 720000 / 1600 = 450, and the top is 175.
  if (double(picW) / picH >= double(areaW) / areaH) {
    width = areaW;
    height = roundEven(double(wrappingMul32(picH, areaW)) / picW);
  } else {
    width = roundEven(double(wrappingMul32(picW, areaH)) / picH);
    height = areaH;
  }
  const int left = (areaW - width) / 2;
  const int top = (areaH - height) / 2;
  return {left, top, left + width, top + height};
}

}  // namespace lantern
