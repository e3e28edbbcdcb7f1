#pragma once
// GIF pictures: the first frame, its LZW codes decoded line by line into
// PictureRows over the picture's canvas (its logical screen). Outside the
// frame the canvas shows the background colour of the global colour table,
// or nothing (transparent black) when the frame has a transparent colour;
// the frame is cut at the canvas's edges. Interlaced frames are put in the
// order their lines arrive. A frame whose data ends early (or is damaged)
// keeps the pixels it delivered, the rest black, unless damaged data is
// refused; lines of the frame below the canvas are not decoded. Memory follows the canvas as it is kept, never the frame's
// claimed size.
#include <cstdint>

#include "payload/ByteSource.h"
#include "show/JpegDecoder.h"
#include "show/PictureRows.h"

namespace lantern {

// The canvas size, from the header. Throws PictureError.
[[nodiscard]] Size readGifSize(payload::ByteSource& bytes);

// Throws PictureError for a file that is no GIF, has no frame or colour
// table, or a canvas of more than maxPixels pixels.
Size decodeGif(payload::ByteSource& bytes, PictureRows& rows, std::int64_t maxPixels, DamagedData damaged);

}  // namespace lantern
