#pragma once
// TIFF decoding through libtiff into PictureRows, so a shrunk picture is
// never held at full size: 8-bit RGB and grey strips a row at a time,
// other layouts one strip or tile row at a time. Rows come as they are
// stored, as Qt's reader gives them (the orientation tag is not applied).
// Files of other layouts whose strips are too tall to hold are left to
// another decoder.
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
