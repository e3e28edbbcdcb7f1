#pragma once
// Drawing decoded pictures: the smooth (bilinear) stretch through an optional
// mask, and the plain unscaled draw that honours a picture's transparency.
// Decoded pictures hold premultiplied 0xAARRGGBB pixels; their colour channels
// are therefore the picture as drawn over black.
#include "core/Bitmap32.h"
#include "core/PicturePart.h"
#include "core/Span.h"

namespace lantern {

// Draws picture, stretched with bilinear filtering and treated as opaque, into
// rect of target. With a mask, the mask is stretched the same way into rect
// and its blue channel (premultiplied, i.e. the mask drawn over black) is the
// opacity of each pixel: white shows the picture, black keeps the target.
// An empty mask hides the whole picture. Outside rect the target is unchanged.
void BlendPicture(const Bitmap32& picture, Bitmap32& target, Rect rect,
                  const Bitmap32* mask = nullptr);

// The same with pictures of which only a part is held: each is placed by
// its whole size and read where its part lies, so the pixels drawn are
// those of the whole picture as long as each part holds what the draw
// reads in the target (smoothSourceSpan).
void BlendPicture(const PicturePart& picture, Bitmap32& target, Rect rect,
                  const PicturePart* mask = nullptr);

// The source pixels [left, right) that the smooth draw of a srcLen-long
// picture over dstLen pixels reads for destination pixels dst (counted from
// the draw's start; clipped to the draw). Unscaled, that is dst itself.
[[nodiscard]] Span smoothSourceSpan(int srcLen, int dstLen, Span dst);

// BlendPicture without a mask, restricted to the W x H area at (0, 0) of the
// canvas; nothing when W or H is not positive or rect is empty.
void StretchDrawSmooth(const Bitmap32& graphic, Bitmap32& canvas, Rect rect, int W, int H);

// Draws picture unscaled with its top-left at `at`, source-over by its own
// (premultiplied) alpha, clipped to the area (0, 0, clip) of the canvas.
void drawUnscaled(const Bitmap32& picture, Bitmap32& canvas, Point at, Size clip);

// Turns straight-alpha pixels into premultiplied ones.
void premultiplyRow(Pixel* row, int count);

}  // namespace lantern
