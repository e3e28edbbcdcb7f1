#pragma once
// The per-item picture filter.
#include "core/Bitmap32.h"

namespace lantern {

enum class PictureFilter : int { None = 0, Mirror = 1, Grey = 2 };

// 1 mirrors left to right; 2 turns every pixel into the grey
// round(0.3 blue + 0.6 green + 0.1 red) (halves to even) with alpha 0;
// any other value leaves the bitmap alone.
void ApplyFilter(Bitmap32& bitmap, int filter);
// The same on one row of n pixels.
void filterRow(Pixel* row, int n, PictureFilter filter);
// The filter an item's value names; None for any value but 1 and 2.
[[nodiscard]] PictureFilter pictureFilterOf(int value);

// The grey value of one pixel under filter 2.
[[nodiscard]] std::uint8_t greyOf(Pixel p);

}  // namespace lantern
