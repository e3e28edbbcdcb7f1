#pragma once
// Blending one picture over another with a master alpha, the kernel of the
// fades. Every byte of a pixel, alpha included, becomes
// round((fg * a + bg * (255 - a)) / 255), so opaque inputs give an opaque
// result; the pixels' own alpha does not weight the blend.
#include <cstddef>

#include "core/Bitmap32.h"
#include "core/RowSplitter.h"

namespace lantern::trans {

// Fast: the vectorised loop (AVX-512 or AVX2 where the processor has them).
// Plain: the reference loop, one pixel and channel at a time. Both give the
// same pixels.
enum class BlendPath { Fast, Plain };

// out[i] = fg[i] blended over bg[i] with alpha (clamped to 0..255). out may be
// fg or bg itself, but no other overlap.
void blendRow(Pixel* out, const Pixel* fg, const Pixel* bg, std::size_t count, int alpha,
              BlendPath path = BlendPath::Fast);
// The same over a backdrop of one colour.
void blendRowOverColor(Pixel* out, const Pixel* fg, Pixel bg, std::size_t count, int alpha,
                       BlendPath path = BlendPath::Fast);

// Over pictures, on the area that all of them share from (0, 0); with a
// splitter, large ones share their rows with its helper (the same pixels).
void blendPictures(Bitmap32& out, const Bitmap32& fg, const Bitmap32& bg, int alpha,
                   BlendPath path = BlendPath::Fast, RowSplitter* rows = nullptr);
void blendPictureOverColor(Bitmap32& out, const Bitmap32& fg, Pixel bg, int alpha,
                           BlendPath path = BlendPath::Fast, RowSplitter* rows = nullptr);

// Sets every pixel's alpha to 255.
void makeOpaque(Bitmap32& picture);

}  // namespace lantern::trans
