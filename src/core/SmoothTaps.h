#pragma once
// The arithmetic of the smooth (bilinear) stretch, shared by the draw
// (Blend.h) and by the scaler that gives the same pixels while a picture is
// still arriving (SmoothScaler.h): where a destination pixel reads its
// source, and how two pixels are mixed.
#include <algorithm>

#include "core/Color.h"

namespace lantern {

// One source coordinate of the bilinear mapping: two neighbours and the
// second one's weight (0..255). A weight of 0 reads the first alone.
struct Tap {
  int i0, i1;
  unsigned w;
};

// The centre of destination pixel d (counted from the draw's start) mapped
// into the srcLen-long source that covers dstLen destination pixels.
inline Tap tapAt(int d, int dstLen, int srcLen) {
  const double scale = double(srcLen) / dstLen;
  double u = (d + 0.5) * scale - 0.5;
  if (u < 0) u = 0;
  int i0 = static_cast<int>(u);
  unsigned w = static_cast<unsigned>((u - i0) * 256.0);
  if (w > 255) w = 255;
  if (i0 >= srcLen - 1) {
    i0 = srcLen - 1;
    w = 0;
  }
  return {i0, w ? std::min(i0 + 1, srcLen - 1) : i0, w};
}

// Mix of two pixels' colour channels, w in 0..256 being b's share; the
// alpha byte of the result is 0.
inline Pixel lerpRGB(Pixel a, Pixel b, unsigned w) {
  constexpr Pixel kRB = 0x00FF00FF;
  constexpr Pixel kG = 0x0000FF00;
  const unsigned iw = 256 - w;
  const Pixel rb = (((a & kRB) * iw + (b & kRB) * w) >> 8) & kRB;
  const Pixel g = (((a & kG) * iw + (b & kG) * w) >> 8) & kG;
  return rb | g;
}

}  // namespace lantern
