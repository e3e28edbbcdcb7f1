#pragma once
// The inner loop of a nearest-neighbour stretch: one output row picks its
// pixels from one source row through a table of source columns.
#include <cstddef>

#include "core/Color.h"

namespace lantern {

// Fast: 16 pixels at a time from a few whole vectors of the source row where
// the processor has AVX-512 (the columns of 16 neighbours then lie within 64
// source pixels: a shrink by less than 4), one at a time elsewhere. Plain:
// the reference loop. Both give the same pixels.
enum class GatherPath { Fast, Plain };

// out[i] = in[columns[i]] for i < count. columns ascend, each in
// [0, inWidth); nothing of in outside [0, inWidth) is read.
void gatherColumns(Pixel* out, const Pixel* in, int inWidth, const int* columns, int count,
                   GatherPath path = GatherPath::Fast);

}  // namespace lantern
