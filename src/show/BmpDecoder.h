#pragma once
// Windows bitmaps (BMP, DIB) decoded row by row into PictureRows: 1, 4, 8,
// 16, 24 and 32 bits a pixel, plain or with bit-field masks, bottom-up or
// top-down, or run-length coded (RLE8, RLE4), under an info header of
// OS/2 (12 or 64 bytes) or Windows (40, 52, 56, 108, 124); others fail. Uncoded pixel data must be in
// the file as the header describes it, so a header that claims more rows
// than the file holds fails before any pixel is allocated (a compressed
// entry is inflated that far to tell); run-length rows arrive bottom-up as
// their codes say. A bitmap whose pixels are a JPEG or PNG file is decoded
// by that file's decoder (embeddedPicture), which checks that file's own
// header against the cap.
#include <cstdint>
#include <optional>

#include "payload/ByteSource.h"
#include "show/PictureRows.h"

namespace lantern {

// What a 32-bit bitmap's fourth byte means. Pictures are drawn opaque;
// masks keep their alpha, except that a bitmap whose alpha bytes are all 0
// (as many programs save 32-bit bitmaps) counts as opaque.
enum class BmpAlpha { Ignore, Keep };

// A bitmap whose pixels are a whole JPEG or PNG file (compression 4 or 5):
// where that file lies among the bitmap's bytes (its length: the header's
// image size, or to the end when that is 0). nullopt for any other bitmap
// or a header too short to tell.
struct EmbeddedPicture {
  bool png = false;  // else JPEG
  std::int64_t offset = 0;
  std::int64_t length = 0;
};
[[nodiscard]] std::optional<EmbeddedPicture> embeddedPicture(payload::ByteSource& bytes);

// The size a bitmap's header gives (a bitmap holding a JPEG or PNG: the
// bitmap's own). Throws PictureError for a header not read.
[[nodiscard]] Size readBmpSize(payload::ByteSource& bytes);

// Decodes the bytes into rows (premultiplied) and answers its own size.
// Throws PictureError for a damaged or truncated file, an encoding not
// read (a JPEG or PNG inside goes to embeddedPicture first), or one of more
// than maxPixels pixels.
Size decodeBmp(payload::ByteSource& bytes, PictureRows& rows, std::int64_t maxPixels, BmpAlpha alpha);

// The bitmap of an icon or cursor entry: a DIB without a file header whose
// height counts its image and then the 1-bit AND mask below it. In a
// paletted entry, pixels the mask sets are transparent; a 32-bit entry
// carries its own alpha instead, 16- and 24-bit ones are opaque.
// Throws as decodeBmp does, also for an encoding icons do not use.
[[nodiscard]] Size readIconBmpSize(payload::ByteSource& entry);
Size decodeIconBmp(payload::ByteSource& entry, PictureRows& rows, std::int64_t maxPixels);

}  // namespace lantern
