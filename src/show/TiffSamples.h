#pragma once
// How the stored samples of a TIFF's layout become premultiplied pixels,
// exactly as Qt's reader shows that layout: Qt reads bilevel, 8-bit grey
// and colour-mapped and 16-bit samples itself and converts them with its
// own rounding; every other layout it has libtiff convert to 8-bit RGBA.
// The rows of the layouts converted here (most of those met) are read a
// row or a tile at a time by the TIFF decoder; the rest go through
// libtiff's RGBA conversion there.
#include <tiffio.h>

#include <array>
#include <cstdint>
#include <optional>

#include "core/Color.h"

namespace lantern::tiff {

// The tags that decide how the samples are read and converted.
struct Fields {
  std::uint16_t bits = 1, samples = 1, photometric = 0, planar = PLANARCONFIG_CONTIG, format = SAMPLEFORMAT_UINT;
  int extra = -1;  // the first extra sample's kind (EXTRASAMPLE_*), or no such tag
  bool tiled = false;
  std::uint32_t tileWidth = 0;
  std::uint32_t band = 1;  // rows per strip, or per tile
};

// Reads the tags (the band no taller than the picture). Throws PictureError without
// a photometric interpretation (Qt reads no such file).
[[nodiscard]] Fields fieldsOf(TIFF* tif, std::uint32_t height);

// What Qt's reader makes of a layout, which decides how its samples become
// pixels: bilevel, 8-bit grey or colour-mapped and 16-bit samples read as
// they are and converted by Qt; every other layout converted by libtiff to
// 8-bit RGBA, then taken as opaque, straight or premultiplied.
enum class QtForm { Mono, Grey8, Indexed8, Grey16, Rgbx64, Rgba64, Rgba64Premultiplied, Float, Rgb32, Argb32, Argb32Premultiplied };

[[nodiscard]] QtForm qtFormOf(const Fields& f);

// Layouts whose stored rows we convert ourselves, exactly as the picture
// Qt's reader makes of them: a value of 1 to 8 bits looked up in a table
// (grey, colour map), grey with extra samples (libtiff's grey, opaque in
// Qt's picture), 8-bit RGB (and YCbCr that libjpeg turns into RGB), RGBA
// and CMYK, 16-bit grey, RGB and RGBA.
enum class RowKind { Indexed, GreyExtra, Rgb8, Rgba8, Cmyk8, Grey16, Rgb16, Rgba16 };
// How alpha samples become premultiplied alpha: ignored; taken as
// premultiplied already; premultiplied (by Qt, after libtiff passed them
// through); premultiplied by libtiff's 8-bit rule (then taken as they are).
enum class AlphaRule { Opaque, Premultiplied, Straight, LibraryPremultiplies };

struct RowFormat {
  RowKind kind = RowKind::Indexed;
  int bitsPerPixel = 8;
  AlphaRule alpha = AlphaRule::Opaque;
  std::array<Pixel, 256> table{};  // Indexed: the colour of each value
};

// Our own conversion for the layout, or nullopt where libtiff's RGBA
// conversion (or Qt) reads it. Throws PictureError where Qt's reader fails.
// YCbCr in JPEG is set to come out of libjpeg as RGB, as libtiff's RGBA
// conversion sets it.
[[nodiscard]] std::optional<RowFormat> rowFormatOf(TIFF* tif, const Fields& f, QtForm form);

// n pixels of stored samples (a row of a strip or of a tile, from its
// first sample) into premultiplied pixels.
void convertRow(const RowFormat& r, const std::uint8_t* in, std::uint32_t n, Pixel* out);

// Bytes of n pixels of that format, rows starting on a byte.
[[nodiscard]] inline std::uint64_t rowBytes(const RowFormat& r, std::uint32_t n) {
  return (std::uint64_t(n) * std::uint64_t(r.bitsPerPixel) + 7) / 8;
}

}  // namespace lantern::tiff
