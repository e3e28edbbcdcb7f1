#pragma once
// The aspect-preserving fit that pictures, the background picture and movie
// panels share.
#include "core/Rect.h"

namespace lantern {

// Fits a picW x picH picture into the area, aspect kept and centred, rounding
// the scaled side half-to-even. Any zero argument gives the whole area.
[[nodiscard]] Rect FitRect(int areaW, int areaH, int picW, int picH);

}  // namespace lantern
