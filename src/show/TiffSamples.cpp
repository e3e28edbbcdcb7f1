/*
 * Reproduces Qt's reader by turning a TIFF's tags into a row conversion, in four steps taken in
 * order. fieldsOf reads the tags once. qtFormOf picks the picture Qt would make from them.
 * rowFormatOf picks a RowFormat for that form, or nullopt to leave the layout to libtiff's RGBA
 * conversion; it may read the colour map and set the JPEG colour mode on the open TIFF, which
 * changes how rows read afterwards come out. convertRow then turns each stored row into
 * premultiplied pixels using only what the RowFormat carries: kind, bits per pixel, alpha rule and
 * a 256-entry table.
 */
#include "show/TiffSamples.h"

#include "show/Blend.h"
#include "show/PictureLoader.h"

namespace lantern::tiff {
namespace {

// 16 bits to 8, rounded, as Qt converts 16-bit pictures.
inline Pixel to8(std::uint32_t v) { return (v + 128) / 257; }
// c * a / 65535 rounded, as Qt premultiplies 16-bit pixels.
inline std::uint32_t times16(std::uint32_t c, std::uint32_t a) {
  // The product fits 32 bits (65535 × 65535 = 4294836225), and so does the sum below; adding t >>
  // 16 makes the shift approximate dividing by 65535, so c = a = 65535 gives 65535 back.
  const std::uint32_t t = c * a;
  return (t + (t >> 16) + 0x8000) >> 16;
}

// libtiff's table of a colour map of fewer than 8 bits: 16-bit entries
// take their high byte, but a map whose entries all stay below 256 is taken
// as one of 8-bit entries.
std::array<Pixel, 256> libraryColourMap(const std::uint16_t* red, const std::uint16_t* green,
                                        const std::uint16_t* blue, int bits) {
  // Only called with 1, 2 or 4 bits, so 2, 4 or 16 entries are scanned and the rest of the table
  // stays 0; one entry of 65535 makes every entry shift right by 8, while a map of {0, 128, 255,
  // 64} is taken as it is.
  const std::size_t n = std::size_t(1) << bits;
  bool wide = false;
  for (std::size_t i = 0; i < n; ++i) wide = wide || red[i] >= 256 || green[i] >= 256 || blue[i] >= 256;
  const int shift = wide ? 8 : 0;
  std::array<Pixel, 256> table{};
  for (std::size_t i = 0; i < n; ++i)
    table[i] = 0xFF000000u | Pixel(red[i] >> shift) << 16 | Pixel(green[i] >> shift) << 8 | Pixel(blue[i] >> shift);
  return table;
}

}  // namespace

Fields fieldsOf(TIFF* tif, std::uint32_t height) {
  Fields f;
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &f.bits);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &f.samples);
  TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &f.planar);
  if (!TIFFGetField(tif, TIFFTAG_SAMPLEFORMAT, &f.format)) f.format = SAMPLEFORMAT_UINT;
  if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &f.photometric)) throw PictureError("TIFF: no photometric interpretation");
  std::uint16_t count = 0;
  std::uint16_t* kinds = nullptr;
  // Only the first extra sample's kind is kept; with no tag or an empty one, extra stays -1, which
  // qtFormOf and rowFormatOf both take as straight alpha.
  if (TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &count, &kinds) && count > 0) f.extra = kinds[0];
  f.tiled = TIFFIsTiled(tif);
  if (f.tiled) {
    TIFFGetField(tif, TIFFTAG_TILEWIDTH, &f.tileWidth);
    TIFFGetField(tif, TIFFTAG_TILELENGTH, &f.band);
  } else {
    TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &f.band);
  }
  // A rows-per-strip or tile length taller than the picture becomes its height, and 0 becomes 1.
  f.band = std::clamp<std::uint32_t>(f.band, 1, height);
  return f;
}

QtForm qtFormOf(const Fields& f) {
  // The first match wins: 8-bit MINISBLACK is Grey8, while 8-bit MINISWHITE falls through to
  // Indexed8, which rowFormatOf gives an inverted grey table.
  const bool grey = f.photometric == PHOTOMETRIC_MINISBLACK || f.photometric == PHOTOMETRIC_MINISWHITE;
  const bool fp = f.format == SAMPLEFORMAT_IEEEFP;
  if (grey && f.bits == 1 && f.samples == 1) return QtForm::Mono;
  if (f.photometric == PHOTOMETRIC_MINISBLACK && f.bits == 8 && f.samples == 1) return QtForm::Grey8;
  if (f.photometric == PHOTOMETRIC_MINISBLACK && f.bits == 16 && f.samples == 1 && !fp) return QtForm::Grey16;
  if ((grey || f.photometric == PHOTOMETRIC_PALETTE) && f.bits == 8 && f.samples == 1) return QtForm::Indexed8;
  // With fewer than 4 samples there is no alpha. 16-bit or 32-bit float RGB and grey keep their
  // precision, and anything else, 2-sample grey included, is read as opaque 8-bit RGB.
  if (f.samples < 4) {
    const bool regular = f.samples != 2 && (f.photometric == PHOTOMETRIC_RGB || f.photometric == PHOTOMETRIC_MINISBLACK);
    if (regular && f.bits == 16) return fp ? QtForm::Float : QtForm::Rgbx64;
    if (regular && f.bits == 32 && fp) return QtForm::Float;
    return QtForm::Rgb32;
  }
  // An absent or unspecified extra sample is taken as straight alpha.
  const bool straight = f.extra < 0 || f.extra == EXTRASAMPLE_UNSPECIFIED;
  // Unassociated alpha counts as straight only at 16 bits; 8-bit RGBA with unassociated alpha
  // becomes Argb32Premultiplied, and rowFormatOf premultiplies it by libtiff's rule.
  if (f.photometric == PHOTOMETRIC_RGB && (f.bits == 16 || (f.bits == 32 && fp))) {
    if (fp) return QtForm::Float;
    return straight || f.extra == EXTRASAMPLE_UNASSALPHA ? QtForm::Rgba64 : QtForm::Rgba64Premultiplied;
  }
  return straight ? QtForm::Argb32 : QtForm::Argb32Premultiplied;
}

std::optional<RowFormat> rowFormatOf(TIFF* tif, const Fields& f, QtForm form) {
  // Any single-sample layout counts as contiguous whatever its planar tag; planar RGB is never rgb
  // and so returns nullopt below.
  const bool contig = f.samples == 1 || f.planar == PLANARCONFIG_CONTIG;
  const bool rgb = f.photometric == PHOTOMETRIC_RGB && contig;
  const bool packed = f.samples == 1 && (f.bits == 1 || f.bits == 2 || f.bits == 4);  // grey or colour-mapped
  std::uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
  RowFormat r;
  switch (form) {
    case QtForm::Mono:
      r.bitsPerPixel = 1;
      // Bit value 0 is black for MINISBLACK, otherwise white; the XOR flips the colour and keeps
      // alpha.
      r.table[0] = f.photometric == PHOTOMETRIC_MINISBLACK ? 0xFF000000u : 0xFFFFFFFFu;
      r.table[1] = r.table[0] ^ 0x00FFFFFFu;
      return r;
    case QtForm::Grey8:
    case QtForm::Indexed8:
      if (f.photometric == PHOTOMETRIC_PALETTE) {
        if (!TIFFGetField(tif, TIFFTAG_COLORMAP, &red, &green, &blue) || !red || !green || !blue)
          throw PictureError("TIFF: no colour map");
        // The high byte of each 16-bit entry, as Qt takes it.
        for (std::size_t i = 0; i < 256; ++i)
          r.table[i] = 0xFF000000u | Pixel(red[i] >> 8) << 16 | Pixel(green[i] >> 8) << 8 | Pixel(blue[i] >> 8);
      } else {
        // Kind stays Indexed at 8 bits per pixel; MINISWHITE makes value 0 white and 255 black.
        const bool white0 = f.photometric == PHOTOMETRIC_MINISWHITE;
        for (Pixel i = 0; i < 256; ++i) r.table[i] = 0xFF000000u | (white0 ? 255 - i : i) * 0x010101u;
      }
      return r;
    case QtForm::Grey16:
      r.kind = RowKind::Grey16;
      r.bitsPerPixel = 16;
      return r;
    case QtForm::Rgbx64:
      // 16-bit layouts qualify only as contiguous RGB of exactly 3 samples here, or 4 below;
      // 3-sample grey, for one, returns nullopt.
      if (!rgb || f.samples != 3) return std::nullopt;
      r.kind = RowKind::Rgb16;
      r.bitsPerPixel = 48;
      return r;
    case QtForm::Rgba64:
    case QtForm::Rgba64Premultiplied:
      if (!rgb || f.samples != 4) return std::nullopt;
      r.kind = RowKind::Rgba16;
      r.bitsPerPixel = 64;
      r.alpha = form == QtForm::Rgba64 ? AlphaRule::Straight : AlphaRule::Premultiplied;
      return r;
    case QtForm::Rgb32:
      if (packed && (f.photometric == PHOTOMETRIC_MINISBLACK || f.photometric == PHOTOMETRIC_MINISWHITE)) {
        // libtiff's grey levels: v * 255 / most, truncated.
        const Pixel most = (1u << f.bits) - 1;
        r.bitsPerPixel = f.bits;
        // With 2 bits, most is 3 and values 0 to 3 give 0, 85, 170, 255; with 4 bits, value 7
        // gives 7 × 255 / 15 = 119.
        for (Pixel v = 0; v <= most; ++v)
          r.table[v] = 0xFF000000u | ((f.photometric == PHOTOMETRIC_MINISWHITE ? most - v : v) * 255 / most) * 0x010101u;
        return r;
      }
      if (packed && f.photometric == PHOTOMETRIC_PALETTE) {
        if (!TIFFGetField(tif, TIFFTAG_COLORMAP, &red, &green, &blue) || !red || !green || !blue)
          throw PictureError("TIFF: no colour map");
        r.bitsPerPixel = f.bits;
        // Unlike the 8-bit map above, which always takes the high byte, these maps may be read as
        // 8-bit entries.
        r.table = libraryColourMap(red, green, blue, f.bits);
        return r;
      }
      if ((f.photometric == PHOTOMETRIC_MINISBLACK || f.photometric == PHOTOMETRIC_MINISWHITE) &&
          f.samples == 2 && contig && (f.bits == 8 || f.bits == 16)) {
        // libtiff takes the grey (of 16 bits, its high byte) and drops the
        // rest: an alpha sample's colours are not premultiplied, and Qt's
        // picture of this layout is opaque.
        r.kind = RowKind::GreyExtra;
        // 16 bits per pixel means 8-bit samples and 32 means 16-bit ones; convertRow tells them
        // apart by this width.
        r.bitsPerPixel = 2 * f.bits;
        for (Pixel v = 0; v < 256; ++v)
          r.table[v] = 0xFF000000u | (f.photometric == PHOTOMETRIC_MINISWHITE ? 255 - v : v) * 0x010101u;
        return r;
      }
      // YCbCr is converted here only when JPEG-compressed and the colour mode can be set; other
      // compressions, or a failed TIFFSetField, return nullopt.
      if (f.photometric == PHOTOMETRIC_YCBCR && f.planar == PLANARCONFIG_CONTIG && f.bits == 8 && f.samples == 3) {
        std::uint16_t compression = COMPRESSION_NONE;
        TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
        if (compression != COMPRESSION_JPEG || !TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB))
          return std::nullopt;
      } else if (!rgb || f.bits != 8 || f.samples != 3) {
        return std::nullopt;
      }
      r.kind = RowKind::Rgb8;
      r.bitsPerPixel = 24;
      return r;
    case QtForm::Argb32:
    case QtForm::Argb32Premultiplied:
      if (f.photometric == PHOTOMETRIC_SEPARATED && f.planar == PLANARCONFIG_CONTIG && f.bits == 8 &&
          f.samples == 4) {
        std::uint16_t inks = INKSET_CMYK;
        TIFFGetFieldDefaulted(tif, TIFFTAG_INKSET, &inks);
        if (inks != INKSET_CMYK) return std::nullopt;
        r.kind = RowKind::Cmyk8;
        r.bitsPerPixel = 32;
        return r;
      }
      if (!rgb || f.bits != 8 || f.samples != 4) return std::nullopt;
      r.kind = RowKind::Rgba8;
      r.bitsPerPixel = 32;
      // What libtiff makes of the fourth sample (one that no tag names it
      // takes as unspecified), then Qt of its result.
      if (f.extra < 0 || f.extra == EXTRASAMPLE_UNSPECIFIED)
        r.alpha = AlphaRule::Straight;
      else if (f.extra == EXTRASAMPLE_ASSOCALPHA)
        r.alpha = AlphaRule::Premultiplied;
      else if (f.extra == EXTRASAMPLE_UNASSALPHA)
        r.alpha = AlphaRule::LibraryPremultiplies;
      return r;
    case QtForm::Float: return std::nullopt;
  }
  return std::nullopt;
}

void convertRow(const RowFormat& r, const std::uint8_t* in, std::uint32_t n, Pixel* out) {
  const auto* in16 = reinterpret_cast<const std::uint16_t*>(in);  // libtiff gives native order
  switch (r.kind) {
    case RowKind::Indexed:
      if (r.bitsPerPixel == 8) {
        for (std::uint32_t x = 0; x < n; ++x) out[x] = r.table[in[x]];
      } else {
        // Values packed from the high bits of each byte.
        const std::uint32_t bits = std::uint32_t(r.bitsPerPixel), mask = (1u << bits) - 1;
        // at is the bit offset of pixel x. With 2 bits, pixel 3 sits at bit 6, so the shift is 8 −
        // 2 − 6 = 0 (the low bits of byte 0), and pixel 4 starts byte 1 with a shift of 6.
        for (std::uint32_t x = 0, at = 0; x < n; ++x, at += bits)
          out[x] = r.table[(in[at >> 3] >> (8 - bits - (at & 7))) & mask];
      }
      return;
    case RowKind::Rgb8:
      for (std::uint32_t x = 0; x < n; ++x, in += 3)
        out[x] = 0xFF000000u | Pixel(in[0]) << 16 | Pixel(in[1]) << 8 | in[2];
      return;
    case RowKind::Rgba8:
      for (std::uint32_t x = 0; x < n; ++x, in += 4) {
        Pixel a = in[3], c[3] = {in[0], in[1], in[2]};
        if (r.alpha == AlphaRule::Opaque) a = 255;
        // Colour 200 with alpha 128 gives (25600 + 127) / 255 = 100.
        if (r.alpha == AlphaRule::LibraryPremultiplies)
          for (Pixel& v : c) v = (v * a + 127) / 255;
        out[x] = a << 24 | c[0] << 16 | c[1] << 8 | c[2];
      }
      // Only straight alpha is premultiplied, over the whole packed row; the other rules leave the
      // samples as they are.
      if (r.alpha == AlphaRule::Straight) premultiplyRow(out, int(n));
      return;
    case RowKind::GreyExtra:
      // With 8-bit samples the grey is every other byte; with 16-bit ones, the high byte of the
      // first sample of each pair, so 0xABCD looks up 0xAB.
      if (r.bitsPerPixel == 16) {
        for (std::uint32_t x = 0; x < n; ++x) out[x] = r.table[in[std::size_t(x) * 2]];
      } else {
        for (std::uint32_t x = 0; x < n; ++x) out[x] = r.table[in16[std::size_t(x) * 2] >> 8];
      }
      return;
    case RowKind::Cmyk8:
      // libtiff's conversion: each of C, M, Y taken off what K leaves, truncated.
      for (std::uint32_t x = 0; x < n; ++x, in += 4) {
        // C = 128 and K = 128 give k = 127, so red is 127 × 127 / 255 = 63.
        const Pixel k = 255 - in[3];
        out[x] = 0xFF000000u | (k * (255 - in[0]) / 255) << 16 | (k * (255 - in[1]) / 255) << 8 |
                 k * (255 - in[2]) / 255;
      }
      return;
    case RowKind::Grey16:
      // 32768 becomes (32768 + 128) / 257 = 128, and 65535 becomes 255.
      for (std::uint32_t x = 0; x < n; ++x) out[x] = 0xFF000000u | to8(in16[x]) * 0x010101u;
      return;
    case RowKind::Rgb16:
      for (std::uint32_t x = 0; x < n; ++x, in16 += 3)
        out[x] = 0xFF000000u | to8(in16[0]) << 16 | to8(in16[1]) << 8 | to8(in16[2]);
      return;
    case RowKind::Rgba16:
      for (std::uint32_t x = 0; x < n; ++x, in16 += 4) {
        const std::uint32_t a = in16[3];
        // Straight alpha is premultiplied at 16 bits before narrowing: a = 32768 and c = 65535
        // give 32768, so alpha and colour both become 128.
        auto channel = [&](std::uint32_t v) { return to8(r.alpha == AlphaRule::Straight ? times16(v, a) : v); };
        out[x] = to8(a) << 24 | channel(in16[0]) << 16 | channel(in16[1]) << 8 | channel(in16[2]);
      }
      return;
  }
}

}  // namespace lantern::tiff
