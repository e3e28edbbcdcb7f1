#pragma once
// The per-item picture filter.
#include "core/Bitmap32.h"
#include "core/PicturePart.h"

namespace lantern {

enum class PictureFilter : int { None = 0, Mirror = 1, Grey = 2 };

// 1 mirrors left to right; 2 turns every pixel into the grey
// round(0.3 blue + 0.6 green + 0.1 red) (halves to even) with alpha 0;
// any other value leaves the bitmap alone.
void ApplyFilter(Bitmap32& bitmap, int filter);
// The same on a part of a picture: mirrored, the part moves to the other side.
void ApplyFilter(PicturePart& part, int filter);

// The grey value of one pixel under filter 2.
[[nodiscard]] std::uint8_t greyOf(Pixel p);

}  // namespace lantern
