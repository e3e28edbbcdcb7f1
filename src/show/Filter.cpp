/*
 * Pixel filters applied row by row. Mirror reverses each row; Grey replaces each pixel with a
 * weighted grey whose alpha byte is 0.
 */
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

void filterRow(Pixel* row, int n, PictureFilter filter) {
  switch (filter) {
    case PictureFilter::Mirror: std::reverse(row, row + n); break;
    case PictureFilter::Grey:
      for (int x = 0; x < n; ++x) {
        const Pixel g = greyOf(row[x]);
        row[x] = (g << 16) | (g << 8) | g;
      }
      break;
    default: break;
  }
}

void ApplyFilter(Bitmap32& bitmap, int filter) {
  // The int is cast without checking, so values other than 1 and 2 reach the default case and
  // leave the rows unchanged.
  for (int y = 0; y < bitmap.height(); ++y) filterRow(bitmap.scanline(y), bitmap.width(), PictureFilter(filter));
}

PictureFilter pictureFilterOf(int value) {
  const auto f = static_cast<PictureFilter>(value);
  return f == PictureFilter::Mirror || f == PictureFilter::Grey ? f : PictureFilter::None;
}

}  // namespace lantern
