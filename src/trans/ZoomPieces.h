#pragma once
// The pieces of the zoom effects (103..114): one, two or four TZooms, each
// growing its own source area of the new picture from a point or an edge.
#include <array>

#include "core/Rect.h"
#include "trans/TZoom.h"

namespace lantern::trans {

struct ZoomPieces {
  std::array<TZoom, 4> piece;
  int count = 0;
};

// Pieces of zoom effect subNumber (1 = effect 103 ... 12 = effect 114) on a
// picture of the given size, each ending in place after frameCount steps.
// No pieces for other sub-numbers; frameCount below 1 counts as 1.
[[nodiscard]] ZoomPieces makeZoomPieces(int subNumber, Size size, int frameCount);

}  // namespace lantern::trans
