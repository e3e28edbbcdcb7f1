/*
 * Fills two pictures of the given size. The old one is a gradient whose red grows with x and blue
 * with y over a fixed green. The new one is a 32-pixel checkerboard crossed by a solid band along
 * the top-left to bottom-right diagonal.
 */
#include "tools/fx/BuiltInPictures.h"

#include <cstdlib>

namespace lantern::fx {

void builtInPictures(Size s, Bitmap32& oldPicture, Bitmap32& newPicture) {
  oldPicture.resize(s.width, s.height);
  newPicture.resize(s.width, s.height);
  for (int y = 0; y < s.height; ++y) {
    Pixel* o = oldPicture.scanline(y);
    Pixel* n = newPicture.scanline(y);
    for (int x = 0; x < s.width; ++x) {
      const Pixel r = Pixel(std::int64_t(x) * 200 / s.width), b = Pixel(std::int64_t(y) * 200 / s.height);
      o[x] = 0xFF000000u | (r << 16) | (0x20u << 8) | (55 + b);
      // A pixel is in the band when |x·h − y·w| < w·h/16; at 640x480 that bound is 19200, and
      // pixel (320,240) gives 0.
      const bool band = std::abs(std::int64_t(x) * s.height - std::int64_t(y) * s.width) <
                        std::int64_t(s.width) * s.height / 16;
      const bool dark = ((x / 32) + (y / 32)) % 2;
      n[x] = band ? 0xFFFFD040u : dark ? 0xFFB0C8E0u : 0xFFF4F4EAu;
    }
  }
}

}  // namespace lantern::fx
