#pragma once
// JPEG decoding through libjpeg-turbo with DCT-domain scaling.
#include <cstdint>

#include "core/Bitmap32.h"
#include "payload/ByteSource.h"
#include "show/PictureRows.h"

namespace lantern {

// What a decoder does with data it can read past (a truncated file, a damaged
// block): the show draws what it got; a tool that checks files refuses it.
enum class DamagedData { Tolerate, Refuse };

// The largest of 1, 2, 4, 8 that keeps a picture of size `full` at least as
// large as `drawn` in both directions (1 when drawn is empty).
[[nodiscard]] int jpegScaleDenominator(Size full, Size drawn);

// The JPEG's own size from its header; throws PictureError.
[[nodiscard]] Size readJpegSize(payload::ByteSource& bytes);

// Decodes at 1/denominator into rows and answers the picture's own size;
// throws PictureError when the file is damaged beyond reading (with
// DamagedData::Refuse, at any damage the decoder notices) or the decoded
// picture would hold more than maxPixels pixels (or the decoder would need
// more than a proportional amount of working memory). Rows a truncated file
// cannot deliver are black.
Size decodeJpeg(payload::ByteSource& bytes, PictureRows& rows, int denominator,
                std::int64_t maxPixels, DamagedData damaged = DamagedData::Tolerate);

}  // namespace lantern
