#pragma once
// PNG decoding through libpng, row by row into PictureRows: a picture that
// is shrunk anyway is never held at full size, and memory follows the rows
// that actually arrive (a header that claims more than the file holds fails
// at the first missing row). The passes of an interlaced (Adam7) file put
// their pixels where they belong, summed straight into the kept size.
#include <cstdint>

#include "payload/ByteSource.h"
#include "show/PictureRows.h"

namespace lantern {

// The PNG's own size from its header; throws PictureError.
[[nodiscard]] Size readPngSize(payload::ByteSource& bytes);

// Decodes the bytes into rows (premultiplied) and answers its own size.
// Throws PictureError for a damaged or truncated file, or one of more than
// maxPixels pixels.
Size decodePng(payload::ByteSource& bytes, PictureRows& rows, std::int64_t maxPixels);

}  // namespace lantern
