#pragma once
// Block copies between Bitmap32s. Every kernel clips first (to both pictures)
// and then walks scanlines; an empty or wholly outside rectangle copies nothing.
#include "core/Bitmap32.h"
#include "core/RowSplitter.h"

namespace lantern {

// Copies srcRect of src so that its top-left lands on dstAt in dst (1:1).
void copyRect(Bitmap32& dst, Point dstAt, const Bitmap32& src, Rect srcRect);

// Copies srcRect of src onto dstRect of dst, nearest-neighbour when the sizes
// differ. The mapping is the unclipped one; only pixels inside dst are written
// and source samples are clamped to src. With a splitter, a large one shares
// its rows with the splitter's helper (the same pixels).
void stretchRect(Bitmap32& dst, Rect dstRect, const Bitmap32& src, Rect srcRect,
                 RowSplitter* rows = nullptr);

// The repaint copy: 1:1 when both rectangles have the same size, else stretched.
// Rectangles with left > right or top > bottom copy nothing.
void blit(Bitmap32& dst, Rect dstRect, const Bitmap32& src, Rect srcRect,
          RowSplitter* rows = nullptr);

void fillRect(Bitmap32& dst, Rect r, Pixel p);

}  // namespace lantern
