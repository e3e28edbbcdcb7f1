#pragma once
// TIFF decoding through libtiff into PictureRows, so a shrunk picture is
// never held at full size, with the pixels Qt's reader makes of each layout:
// strips a row at a time, tiles a row of tiles at a time; layouts that only
// libtiff's RGBA conversion reads, a strip or a row of tiles at a time. Rows
// come as they are stored, as Qt's reader gives them (the orientation tag
// is not applied). Floating-point samples, and strips of the RGBA
// conversion too tall to hold, are left to another decoder.
#include <cstdint>
#include <optional>

#include "payload/ByteSource.h"
#include "show/PictureRows.h"

namespace lantern {

// Decodes the first picture of the file into rows (premultiplied) and
// answers its own size, or nullopt, having read only the header, for a file
// it leaves to others. Throws PictureError for a damaged file or one of more
// than maxPixels pixels.
std::optional<Size> decodeTiff(payload::ByteSource& bytes, PictureRows& rows,
                               std::int64_t maxPixels);

}  // namespace lantern
