#include "show/Filter.h"

#include <algorithm>

namespace lantern {

std::uint8_t greyOf(Pixel p) {
  const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
  // Tenths, so that the weighting and the halves-to-even rounding are exact.
  const int t = 3 * b + 6 * g + r;
  int q = t / 10;
  const int rem = t % 10;
  if (rem > 5 || (rem == 5 && (q & 1))) ++q;
  return static_cast<std::uint8_t>(q);
}

void ApplyFilter(Bitmap32& bitmap, int filter) {
  if (bitmap.isEmpty()) return;
  switch (static_cast<PictureFilter>(filter)) {
    case PictureFilter::Mirror:
      for (int y = 0; y < bitmap.height(); ++y) {
        Pixel* row = bitmap.scanline(y);
        std::reverse(row, row + bitmap.width());
      }
      break;
    case PictureFilter::Grey:
      for (int y = 0; y < bitmap.height(); ++y) {
        Pixel* row = bitmap.scanline(y);
        for (int x = 0; x < bitmap.width(); ++x) {
          const Pixel g = greyOf(row[x]);
          row[x] = (g << 16) | (g << 8) | g;
        }
      }
      break;
    default: break;
  }
}

void ApplyFilter(PicturePart& part, int filter) {
  ApplyFilter(part.pixels, filter);
  if (static_cast<PictureFilter>(filter) == PictureFilter::Mirror)
    part.at.x = part.whole.width - (part.at.x + part.pixels.width());
}

}  // namespace lantern
