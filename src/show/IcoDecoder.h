#pragma once
// Icons and cursors (ICO, CUR): the first image of the directory, as the
// show has always drawn them, decoded from its own bytes by the PNG or the
// bitmap row decoder. Its size is the one its embedded header gives (the
// directory's says at most 256 x 256 and is not trusted), so the pixel cap
// and the memory follow what is actually decoded.
#include <cstdint>

#include "payload/ByteSource.h"
#include "show/PictureRows.h"

namespace lantern {

// The first image's own size; throws PictureError.
[[nodiscard]] Size readIcoSize(payload::ByteSource& bytes);

// Decodes the first image into rows (premultiplied) and answers its size.
// Throws PictureError for a damaged or truncated file, or an image of more
// than maxPixels pixels.
Size decodeIco(payload::ByteSource& bytes, PictureRows& rows, std::int64_t maxPixels);

}  // namespace lantern
