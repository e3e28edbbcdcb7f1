#include "show/TiffDecoder.h"

#include <tiffio.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "show/Blend.h"
#include "show/PictureLoader.h"

namespace lantern {
namespace {

// One band of rows converted by libtiff is held at a time; taller strips go
// elsewhere.
constexpr std::int64_t kMaxBandBytes = std::int64_t(64) << 20;
// One decoded tile is held at a time (libtiff clears what a short tile
// lacks, so this much may be written whatever the file holds).
constexpr std::int64_t kMaxTileBytes = std::int64_t(64) << 20;
// No single allocation of libtiff's may exceed this.
constexpr tmsize_t kMaxLibraryAlloc = tmsize_t(256) << 20;

int onMessage(TIFF*, void* user, const char*, const char*, va_list) {
  (void)user;
  return 1;  // handled: nothing printed
}

struct Options {
  TIFFOpenOptions* o = TIFFOpenOptionsAlloc();
  Options() {
    TIFFOpenOptionsSetMaxSingleMemAlloc(o, kMaxLibraryAlloc);
    TIFFOpenOptionsSetErrorHandlerExtR(o, onMessage, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(o, onMessage, nullptr);
  }
  ~Options() { TIFFOpenOptionsFree(o); }
  Options(const Options&) = delete;
  Options& operator=(const Options&) = delete;
};

struct TiffCloser {
  void operator()(TIFF* t) const { TIFFClose(t); }
};

struct RgbaImage {
  TIFFRGBAImage img{};
  bool begun = false;
  ~RgbaImage() {
    if (begun) TIFFRGBAImageEnd(&img);
  }
};

// libtiff's pixels: R in the lowest byte, A in the highest.
inline Pixel fromAbgr(std::uint32_t p) {
  return (p & 0xFF00FF00u) | ((p & 0xFF) << 16) | ((p >> 16) & 0xFF);
}

// libtiff's view of the bytes: a position and the source behind it. A read
// that fails reads nothing, which libtiff reports as damage.
struct Reader {
  payload::ByteSource& bytes;
  std::int64_t position = 0;

  static Reader& of(thandle_t h) { return *static_cast<Reader*>(h); }
  static tmsize_t read(thandle_t h, void* into, tmsize_t n) {
    Reader& r = of(h);
    if (n < 0) return -1;
    try {
      const std::size_t got = r.bytes.readAt(r.position, {static_cast<std::uint8_t*>(into), std::size_t(n)});
      r.position += std::int64_t(got);
      return tmsize_t(got);
    } catch (const std::exception&) {
      return -1;
    }
  }
  static tmsize_t write(thandle_t, void*, tmsize_t) { return -1; }
  static toff_t seek(thandle_t h, toff_t offset, int whence) {
    Reader& r = of(h);
    try {
      std::int64_t base = 0;
      if (whence == SEEK_CUR) base = r.position;
      if (whence == SEEK_END) base = r.bytes.claimedSize();
      const std::int64_t to = base + std::int64_t(offset);
      if (to < 0) return toff_t(-1);
      r.position = to;
      return toff_t(to);
    } catch (const std::exception&) {
      return toff_t(-1);
    }
  }
  static int close(thandle_t) { return 0; }
  // As claimed: libtiff asks before it reads.
  static toff_t size(thandle_t h) { return toff_t(of(h).bytes.claimedSize()); }
  static int map(thandle_t, void**, toff_t*) { return 0; }
  static void unmap(thandle_t, void*, toff_t) {}
};

// The tags that decide how the samples are read and converted.
struct Fields {
  std::uint16_t bits = 1, samples = 1, photometric = 0, planar = PLANARCONFIG_CONTIG, format = SAMPLEFORMAT_UINT;
  int extra = -1;  // the first extra sample's kind (EXTRASAMPLE_*), or no such tag
  bool tiled = false;
  std::uint32_t tileWidth = 0;
  std::uint32_t band = 1;  // rows per strip, or per tile
};

Fields fieldsOf(TIFF* tif, std::uint32_t height) {
  Fields f;
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &f.bits);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &f.samples);
  TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &f.planar);
  if (!TIFFGetField(tif, TIFFTAG_SAMPLEFORMAT, &f.format)) f.format = SAMPLEFORMAT_UINT;
  if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &f.photometric)) throw PictureError("TIFF: no photometric interpretation");
  std::uint16_t count = 0;
  std::uint16_t* kinds = nullptr;
  if (TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &count, &kinds) && count > 0) f.extra = kinds[0];
  f.tiled = TIFFIsTiled(tif);
  if (f.tiled) {
    TIFFGetField(tif, TIFFTAG_TILEWIDTH, &f.tileWidth);
    TIFFGetField(tif, TIFFTAG_TILELENGTH, &f.band);
  } else {
    TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &f.band);
  }
  f.band = std::clamp<std::uint32_t>(f.band, 1, height);
  return f;
}

// What Qt's reader makes of a layout, which decides how its samples become
// pixels: bilevel, 8-bit grey or colour-mapped and 16-bit samples read as
// they are and converted by Qt; every other layout converted by libtiff to
// 8-bit RGBA, then taken as opaque, straight or premultiplied.
enum class QtForm { Mono, Grey8, Indexed8, Grey16, Rgbx64, Rgba64, Rgba64Premultiplied, Float, Rgb32, Argb32, Argb32Premultiplied };

QtForm qtFormOf(const Fields& f) {
  const bool grey = f.photometric == PHOTOMETRIC_MINISBLACK || f.photometric == PHOTOMETRIC_MINISWHITE;
  const bool fp = f.format == SAMPLEFORMAT_IEEEFP;
  if (grey && f.bits == 1 && f.samples == 1) return QtForm::Mono;
  if (f.photometric == PHOTOMETRIC_MINISBLACK && f.bits == 8 && f.samples == 1) return QtForm::Grey8;
  if (f.photometric == PHOTOMETRIC_MINISBLACK && f.bits == 16 && f.samples == 1 && !fp) return QtForm::Grey16;
  if ((grey || f.photometric == PHOTOMETRIC_PALETTE) && f.bits == 8 && f.samples == 1) return QtForm::Indexed8;
  if (f.samples < 4) {
    const bool regular = f.samples != 2 && (f.photometric == PHOTOMETRIC_RGB || f.photometric == PHOTOMETRIC_MINISBLACK);
    if (regular && f.bits == 16) return fp ? QtForm::Float : QtForm::Rgbx64;
    if (regular && f.bits == 32 && fp) return QtForm::Float;
    return QtForm::Rgb32;
  }
  // An absent or unspecified extra sample is taken as straight alpha.
  const bool straight = f.extra < 0 || f.extra == EXTRASAMPLE_UNSPECIFIED;
  if (f.photometric == PHOTOMETRIC_RGB && (f.bits == 16 || (f.bits == 32 && fp))) {
    if (fp) return QtForm::Float;
    return straight || f.extra == EXTRASAMPLE_UNASSALPHA ? QtForm::Rgba64 : QtForm::Rgba64Premultiplied;
  }
  return straight ? QtForm::Argb32 : QtForm::Argb32Premultiplied;
}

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

// 16 bits to 8, rounded, as Qt converts 16-bit pictures.
inline Pixel to8(std::uint32_t v) { return (v + 128) / 257; }
// c * a / 65535 rounded, as Qt premultiplies 16-bit pixels.
inline std::uint32_t times16(std::uint32_t c, std::uint32_t a) {
  const std::uint32_t t = c * a;
  return (t + (t >> 16) + 0x8000) >> 16;
}

// libtiff's table of a colour map of fewer than 8 bits: 16-bit entries
// take their high byte, but a map whose entries all stay below 256 is taken
// as one of 8-bit entries.
std::array<Pixel, 256> libraryColourMap(const std::uint16_t* red, const std::uint16_t* green,
                                        const std::uint16_t* blue, int bits) {
  const std::size_t n = std::size_t(1) << bits;
  bool wide = false;
  for (std::size_t i = 0; i < n; ++i) wide = wide || red[i] >= 256 || green[i] >= 256 || blue[i] >= 256;
  const int shift = wide ? 8 : 0;
  std::array<Pixel, 256> table{};
  for (std::size_t i = 0; i < n; ++i)
    table[i] = 0xFF000000u | Pixel(red[i] >> shift) << 16 | Pixel(green[i] >> shift) << 8 | Pixel(blue[i] >> shift);
  return table;
}

// Our own conversion for the layout, or nullopt where libtiff's RGBA
// conversion (or Qt) reads it. Throws PictureError where Qt's reader fails.
// YCbCr in JPEG is set to come out of libjpeg as RGB, as libtiff's RGBA
// conversion sets it.
std::optional<RowFormat> rowFormatOf(TIFF* tif, const Fields& f, QtForm form) {
  const bool contig = f.samples == 1 || f.planar == PLANARCONFIG_CONTIG;
  const bool rgb = f.photometric == PHOTOMETRIC_RGB && contig;
  const bool packed = f.samples == 1 && (f.bits == 1 || f.bits == 2 || f.bits == 4);  // grey or colour-mapped
  std::uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
  RowFormat r;
  switch (form) {
    case QtForm::Mono:
      r.bitsPerPixel = 1;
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
        const bool white0 = f.photometric == PHOTOMETRIC_MINISWHITE;
        for (Pixel i = 0; i < 256; ++i) r.table[i] = 0xFF000000u | (white0 ? 255 - i : i) * 0x010101u;
      }
      return r;
    case QtForm::Grey16:
      r.kind = RowKind::Grey16;
      r.bitsPerPixel = 16;
      return r;
    case QtForm::Rgbx64:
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
        for (Pixel v = 0; v <= most; ++v)
          r.table[v] = 0xFF000000u | ((f.photometric == PHOTOMETRIC_MINISWHITE ? most - v : v) * 255 / most) * 0x010101u;
        return r;
      }
      if (packed && f.photometric == PHOTOMETRIC_PALETTE) {
        if (!TIFFGetField(tif, TIFFTAG_COLORMAP, &red, &green, &blue) || !red || !green || !blue)
          throw PictureError("TIFF: no colour map");
        r.bitsPerPixel = f.bits;
        r.table = libraryColourMap(red, green, blue, f.bits);
        return r;
      }
      if ((f.photometric == PHOTOMETRIC_MINISBLACK || f.photometric == PHOTOMETRIC_MINISWHITE) &&
          f.samples == 2 && contig && (f.bits == 8 || f.bits == 16)) {
        // libtiff takes the grey (of 16 bits, its high byte) and drops the
        // rest: an alpha sample's colours are not premultiplied, and Qt's
        // picture of this layout is opaque.
        r.kind = RowKind::GreyExtra;
        r.bitsPerPixel = 2 * f.bits;
        for (Pixel v = 0; v < 256; ++v)
          r.table[v] = 0xFF000000u | (f.photometric == PHOTOMETRIC_MINISWHITE ? 255 - v : v) * 0x010101u;
        return r;
      }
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

// n pixels of stored samples (a row of a strip or of a tile, from its
// first sample) into premultiplied pixels.
void convertRow(const RowFormat& r, const std::uint8_t* in, std::uint32_t n, Pixel* out) {
  const auto* in16 = reinterpret_cast<const std::uint16_t*>(in);  // libtiff gives native order
  switch (r.kind) {
    case RowKind::Indexed:
      if (r.bitsPerPixel == 8) {
        for (std::uint32_t x = 0; x < n; ++x) out[x] = r.table[in[x]];
      } else {
        // Values packed from the high bits of each byte.
        const std::uint32_t bits = std::uint32_t(r.bitsPerPixel), mask = (1u << bits) - 1;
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
        if (r.alpha == AlphaRule::LibraryPremultiplies)
          for (Pixel& v : c) v = (v * a + 127) / 255;
        out[x] = a << 24 | c[0] << 16 | c[1] << 8 | c[2];
      }
      if (r.alpha == AlphaRule::Straight) premultiplyRow(out, int(n));
      return;
    case RowKind::GreyExtra:
      if (r.bitsPerPixel == 16) {
        for (std::uint32_t x = 0; x < n; ++x) out[x] = r.table[in[std::size_t(x) * 2]];
      } else {
        for (std::uint32_t x = 0; x < n; ++x) out[x] = r.table[in16[std::size_t(x) * 2] >> 8];
      }
      return;
    case RowKind::Cmyk8:
      // libtiff's conversion: each of C, M, Y taken off what K leaves, truncated.
      for (std::uint32_t x = 0; x < n; ++x, in += 4) {
        const Pixel k = 255 - in[3];
        out[x] = 0xFF000000u | (k * (255 - in[0]) / 255) << 16 | (k * (255 - in[1]) / 255) << 8 |
                 k * (255 - in[2]) / 255;
      }
      return;
    case RowKind::Grey16:
      for (std::uint32_t x = 0; x < n; ++x) out[x] = 0xFF000000u | to8(in16[x]) * 0x010101u;
      return;
    case RowKind::Rgb16:
      for (std::uint32_t x = 0; x < n; ++x, in16 += 3)
        out[x] = 0xFF000000u | to8(in16[0]) << 16 | to8(in16[1]) << 8 | to8(in16[2]);
      return;
    case RowKind::Rgba16:
      for (std::uint32_t x = 0; x < n; ++x, in16 += 4) {
        const std::uint32_t a = in16[3];
        auto channel = [&](std::uint32_t v) { return to8(r.alpha == AlphaRule::Straight ? times16(v, a) : v); };
        out[x] = to8(a) << 24 | channel(in16[0]) << 16 | channel(in16[1]) << 8 | channel(in16[2]);
      }
      return;
  }
}

// Bytes of n pixels of that format, rows starting on a byte.
inline std::uint64_t rowBytes(const RowFormat& r, std::uint32_t n) {
  return (std::uint64_t(n) * std::uint64_t(r.bitsPerPixel) + 7) / 8;
}

[[noreturn]] void damaged() { throw PictureError("TIFF: damaged picture data"); }

// A decoded tile, or a band of rows, held at once: larger ones are refused
// (a tile) or left to Qt (a strip libtiff's conversion needs whole).
void checkBand(std::uint64_t tileBytes, std::uint64_t bandPixels) {
  if (tileBytes > std::uint64_t(kMaxTileBytes) || bandPixels * sizeof(Pixel) > std::uint64_t(kMaxLibraryAlloc))
    throw PictureError("TIFF: tiles too large");
}

// Deflated strips, their stored bytes read a piece at a time and inflated
// a row at a time: libtiff would hold a strip's stored bytes whole (all of
// a single-strip file's). Rows come as libtiff gives them: the horizontal
// predictor undone, 16-bit samples in this machine's order.
class DeflatedStrips {
 public:
  // Whether the strips are deflated in a way read here.
  static bool fit(TIFF* tif, const Fields& f) {
    std::uint16_t compression = COMPRESSION_NONE, predictor = PREDICTOR_NONE, order = FILLORDER_MSB2LSB;
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PREDICTOR, &predictor);
    TIFFGetFieldDefaulted(tif, TIFFTAG_FILLORDER, &order);
    return (compression == COMPRESSION_ADOBE_DEFLATE || compression == COMPRESSION_DEFLATE) &&
           order == FILLORDER_MSB2LSB && (f.samples == 1 || f.planar == PLANARCONFIG_CONTIG) &&
           (predictor == PREDICTOR_NONE ||
            (predictor == PREDICTOR_HORIZONTAL && (f.bits == 8 || f.bits == 16)));
  }

  DeflatedStrips(TIFF* tif, payload::ByteSource& bytes, const Fields& f, std::size_t rowBytes)
      : tif_(tif), bytes_(bytes), band_(f.band), rowBytes_(rowBytes), bits_(f.bits), samples_(f.samples) {
    std::uint16_t predictor = PREDICTOR_NONE;
    TIFFGetFieldDefaulted(tif, TIFFTAG_PREDICTOR, &predictor);
    differences_ = predictor == PREDICTOR_HORIZONTAL;
    swapped_ = bits_ == 16 && TIFFIsByteSwapped(tif);
    if (inflateInit(&z_) != Z_OK) throw PictureError("TIFF: out of memory");
  }
  ~DeflatedStrips() { inflateEnd(&z_); }
  DeflatedStrips(const DeflatedStrips&) = delete;
  DeflatedStrips& operator=(const DeflatedStrips&) = delete;

  // Row y, rows taken in order.
  void read(std::uint32_t y, std::uint8_t* row) {
    if (y / band_ != strip_) start(y / band_);
    z_.next_out = row;
    z_.avail_out = uInt(rowBytes_);
    while (z_.avail_out > 0) {
      if (z_.avail_in == 0) {
        const std::size_t n = std::size_t(std::min<std::uint64_t>(in_.size(), end_ - at_));
        const std::size_t got = n ? bytes_.readAt(std::int64_t(at_), {in_.data(), n}) : 0;
        if (got == 0) damaged();
        at_ += got;
        z_.next_in = in_.data();
        z_.avail_in = uInt(got);
      }
      const int status = inflate(&z_, Z_NO_FLUSH);
      if (status != Z_OK && !(status == Z_STREAM_END && z_.avail_out == 0)) damaged();
    }
    if (bits_ == 16) {
      auto* v = reinterpret_cast<std::uint16_t*>(row);
      const std::size_t n = rowBytes_ / 2;
      if (swapped_)
        for (std::size_t i = 0; i < n; ++i) v[i] = std::uint16_t(v[i] << 8 | v[i] >> 8);
      if (differences_)
        for (std::size_t i = samples_; i < n; ++i) v[i] = std::uint16_t(v[i] + v[i - samples_]);
    } else if (differences_) {
      for (std::size_t i = samples_; i < rowBytes_; ++i) row[i] = std::uint8_t(row[i] + row[i - samples_]);
    }
  }

 private:
  void start(std::uint32_t strip) {
    if (strip >= TIFFNumberOfStrips(tif_)) damaged();
    strip_ = strip;
    at_ = TIFFGetStrileOffset(tif_, strip);
    end_ = at_ + TIFFGetStrileByteCount(tif_, strip);
    if (end_ < at_ || inflateReset(&z_) != Z_OK) damaged();
    z_.avail_in = 0;
  }

  TIFF* tif_;
  payload::ByteSource& bytes_;
  std::uint32_t band_;
  std::size_t rowBytes_;
  int bits_;
  std::size_t samples_;
  bool differences_ = false, swapped_ = false;
  z_stream z_{};
  std::uint32_t strip_ = UINT32_MAX;
  std::uint64_t at_ = 0, end_ = 0;
  std::vector<std::uint8_t> in_ = std::vector<std::uint8_t>(std::size_t(64) << 10);
};

// Strips: a row at a time (libtiff decodes a strip in order; deflated ones
// are read here a piece at a time), so no strip is held whatever its height.
void decodeStrips(TIFF* tif, payload::ByteSource& bytes, Size size, const Fields& f, const RowFormat& r,
                  PictureRows& rows) {
  const std::size_t lineBytes = rowBytes(r, std::uint32_t(size.width));
  if (TIFFScanlineSize64(tif) != lineBytes) throw PictureError("TIFF: bad row size");
  const auto raw = std::make_unique_for_overwrite<std::uint8_t[]>(lineBytes);
  std::optional<DeflatedStrips> deflated;
  if (DeflatedStrips::fit(tif, f)) deflated.emplace(tif, bytes, f, lineBytes);
  rows.begin(size);
  for (int y = 0; y < size.height && !rows.partDone(); ++y) {
    if (deflated)
      deflated->read(std::uint32_t(y), raw.get());
    else if (TIFFReadScanline(tif, raw.get(), std::uint32_t(y), 0) < 0)
      damaged();
    convertRow(r, raw.get(), std::uint32_t(size.width), rows.next());
    rows.commit();
  }
}

// Tiles: a row of tiles at a time, converted into a band of the tile
// length, whose rows are then passed on; one tile's samples are held.
void decodeTiles(TIFF* tif, Size size, const Fields& f, const RowFormat& r, PictureRows& rows) {
  const std::uint32_t w = std::uint32_t(size.width), h = std::uint32_t(size.height), tw = f.tileWidth;
  const std::uint64_t tileRow = rowBytes(r, tw);
  if (tw == 0 || TIFFTileRowSize64(tif) != tileRow || TIFFTileSize64(tif) < tileRow * f.band)
    throw PictureError("TIFF: bad tile size");
  checkBand(TIFFTileSize64(tif), std::uint64_t(f.band) * w);
  const auto tile = std::make_unique_for_overwrite<std::uint8_t[]>(TIFFTileSize64(tif));
  const auto band = std::make_unique_for_overwrite<Pixel[]>(std::size_t(f.band) * w);
  rows.begin(size);
  for (std::uint32_t top = 0; top < h && !rows.partDone(); top += f.band) {
    const std::uint32_t n = std::min(f.band, h - top);
    for (std::uint32_t left = 0; left < w; left += tw) {
      rows.checkCancel();
      if (TIFFReadTile(tif, tile.get(), left, top, 0, 0) < 0) damaged();
      const std::uint32_t cols = std::min(tw, w - left);
      for (std::uint32_t i = 0; i < n; ++i)
        convertRow(r, tile.get() + tileRow * i, cols, band.get() + std::size_t(i) * w + left);
    }
    for (std::uint32_t i = 0; i < n && !rows.partDone(); ++i) {
      std::copy_n(band.get() + std::size_t(i) * w, w, rows.next());
      rows.commit();
    }
  }
}

// Whether each strip's stored bytes could hold what it decodes to (no
// compression here expands data much more than deflate's 1032 times): a
// header claiming a huge strip over a few bytes is refused, not handed on.
bool stripsHoldTheirRows(TIFF* tif, std::uint32_t height, std::uint32_t band) {
  constexpr std::uint64_t kMostExpansion = 1100;
  const std::uint32_t perImage = (height + band - 1) / band;
  for (std::uint32_t i = 0, n = TIFFNumberOfStrips(tif); i < n; ++i) {
    const std::uint32_t top = (i % perImage) * band;
    if (TIFFGetStrileByteCount(tif, i) * kMostExpansion < TIFFVStripSize64(tif, std::min(band, height - top)))
      return false;
  }
  return true;
}

// Every other layout through libtiff's RGBA conversion, a strip or a row
// of tiles at a time, then as Qt takes its result. False, having read no
// pixel, for strips too tall to hold.
bool decodeRgba(TIFF* tif, Size size, const Fields& f, QtForm form, PictureRows& rows) {
  const std::uint32_t w = std::uint32_t(size.width), h = std::uint32_t(size.height);
  if (f.tiled)
    checkBand(TIFFTileSize64(tif), std::uint64_t(f.band) * w);
  else if (std::uint64_t(f.band) * w * sizeof(Pixel) > std::uint64_t(kMaxBandBytes))
    return false;
  char message[1024] = "";
  if (!TIFFRGBAImageOK(tif, message)) throw PictureError(std::string("TIFF: ") + message);
  RgbaImage image;
  if (!TIFFRGBAImageBegin(&image.img, tif, 1, message)) throw PictureError(std::string("TIFF: ") + message);
  image.begun = true;
  // The rows as they are stored, whatever the orientation tag says: Qt's
  // reader gives them so (it reports the orientation for its caller to
  // apply, and the show has never applied it).
  image.img.req_orientation = image.img.orientation;

  const auto raster = std::make_unique_for_overwrite<std::uint32_t[]>(std::size_t(f.band) * w);
  rows.begin(size);
  for (std::uint32_t top = 0; top < h && !rows.partDone(); top += f.band) {
    rows.checkCancel();
    const std::uint32_t n = std::min(f.band, h - top);
    image.img.row_offset = int(top);
    image.img.col_offset = 0;
    if (!TIFFRGBAImageGet(&image.img, raster.get(), w, n)) damaged();
    for (std::uint32_t i = 0; i < n && !rows.partDone(); ++i) {
      const std::uint32_t* in = raster.get() + std::size_t(i) * w;
      Pixel* out = rows.next();
      for (std::uint32_t x = 0; x < w; ++x) out[x] = fromAbgr(in[x]);
      if (form == QtForm::Rgb32)
        for (std::uint32_t x = 0; x < w; ++x) out[x] |= 0xFF000000u;
      else if (form == QtForm::Argb32)
        premultiplyRow(out, size.width);
      rows.commit();
    }
  }
  return true;
}

}  // namespace

std::optional<Size> decodeTiff(payload::ByteSource& bytes, PictureRows& rows, std::int64_t maxPixels) {
  const Options options;
  Reader reader{bytes};
  const std::unique_ptr<TIFF, TiffCloser> tif(TIFFClientOpenExt(bytes.name().c_str(), "r", &reader, Reader::read,
                                                                Reader::write, Reader::seek, Reader::close,
                                                                Reader::size, Reader::map, Reader::unmap,
                                                                options.o));
  if (!tif) throw PictureError("TIFF: unreadable file");
  std::uint32_t w = 0, h = 0;
  if (!TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &w) || !TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &h) ||
      w == 0 || h == 0)
    throw PictureError("TIFF: picture has no pixels");
  const Size size{int(std::min<std::uint32_t>(w, INT32_MAX)), int(std::min<std::uint32_t>(h, INT32_MAX))};
  if (size.area() > maxPixels || size.area() > Bitmap32::kMaxPixels)
    throw PictureError("TIFF: picture too large");

  const Fields fields = fieldsOf(tif.get(), h);
  const QtForm form = qtFormOf(fields);
  if (const std::optional<RowFormat> r = rowFormatOf(tif.get(), fields, form)) {
    if (fields.tiled)
      decodeTiles(tif.get(), size, fields, *r, rows);
    else
      decodeStrips(tif.get(), bytes, size, fields, *r, rows);
    return size;
  }
  switch (form) {
    case QtForm::Rgb32:
    case QtForm::Argb32:
    case QtForm::Argb32Premultiplied:
      if (decodeRgba(tif.get(), size, fields, form, rows)) return size;
      if (!stripsHoldTheirRows(tif.get(), h, fields.band)) throw PictureError("TIFF: strips shorter than they claim");
      return std::nullopt;
    default: return std::nullopt;
  }
}

}  // namespace lantern
