#include "show/TiffDecoder.h"

#include <tiffio.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "show/Blend.h"
#include "show/PictureLoader.h"
#include "show/TiffLzw.h"
#include "show/TiffSamples.h"

namespace lantern {
namespace {

using tiff::Fields;
using tiff::LzwCodes;
using tiff::QtForm;
using tiff::RowFormat;

[[noreturn]] void damaged() { throw PictureError("TIFF: damaged picture data"); }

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

// A decoded tile, or a band of rows, held at once: larger ones are refused
// (a tile) or left to Qt (a strip libtiff's conversion needs whole).
void checkBand(std::uint64_t tileBytes, std::uint64_t bandPixels) {
  if (tileBytes > std::uint64_t(kMaxTileBytes) || bandPixels * sizeof(Pixel) > std::uint64_t(kMaxLibraryAlloc))
    throw PictureError("TIFF: tiles too large");
}

// Strips deflated or LZW-coded, their stored bytes read a piece at a time
// and decoded a row at a time: libtiff would hold a strip's stored bytes
// whole (all of a single-strip file's). Rows come as libtiff gives them:
// the horizontal predictor undone, 16-bit samples in this machine's order.
class StreamedStrips {
 public:
  // Whether the strips are coded in a way read here (LZW of the old,
  // low-bits-first kind is left to libtiff).
  static bool fit(TIFF* tif, payload::ByteSource& bytes, const Fields& f) {
    std::uint16_t compression = COMPRESSION_NONE, predictor = PREDICTOR_NONE, order = FILLORDER_MSB2LSB;
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PREDICTOR, &predictor);
    TIFFGetFieldDefaulted(tif, TIFFTAG_FILLORDER, &order);
    const bool laidOut = order == FILLORDER_MSB2LSB && (f.samples == 1 || f.planar == PLANARCONFIG_CONTIG) &&
                         (predictor == PREDICTOR_NONE ||
                          (predictor == PREDICTOR_HORIZONTAL && (f.bits == 8 || f.bits == 16)));
    if (!laidOut) return false;
    if (compression == COMPRESSION_ADOBE_DEFLATE || compression == COMPRESSION_DEFLATE) return true;
    if (compression != COMPRESSION_LZW) return false;
    std::uint8_t first = 0;
    const std::span<std::uint8_t> into(&first, 1);
    return bytes.readAt(std::int64_t(TIFFGetStrileOffset(tif, 0)), into) == 1 && first == 0x80;  // a clear code
  }

  StreamedStrips(TIFF* tif, payload::ByteSource& bytes, const Fields& f, std::size_t rowBytes)
      : tif_(tif), bytes_(bytes), band_(f.band), rowBytes_(rowBytes), bits_(f.bits), samples_(f.samples) {
    std::uint16_t compression = COMPRESSION_NONE, predictor = PREDICTOR_NONE;
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PREDICTOR, &predictor);
    lzw_ = compression == COMPRESSION_LZW;
    differences_ = predictor == PREDICTOR_HORIZONTAL;
    swapped_ = bits_ == 16 && TIFFIsByteSwapped(tif);
    if (lzw_)
      codes_ = std::make_unique<LzwCodes>();
    else if (inflateInit(&z_) != Z_OK)
      throw PictureError("TIFF: out of memory");
  }
  ~StreamedStrips() {
    if (!lzw_) inflateEnd(&z_);
  }
  StreamedStrips(const StreamedStrips&) = delete;
  StreamedStrips& operator=(const StreamedStrips&) = delete;

  // Row y, rows taken in order.
  void read(std::uint32_t y, std::uint8_t* row) {
    if (y / band_ != strip_) start(y / band_);
    if (lzw_ ? !codes_->decode(row, rowBytes_, [this] { return nextByte(); }) : !inflateRow(row)) damaged();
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
    if (end_ < at_) damaged();
    inStart_ = inEnd_ = 0;
    if (lzw_)
      codes_->reset();
    else if (inflateReset(&z_) != Z_OK)
      damaged();
    z_.avail_in = 0;
  }
  // The next piece of the strip's stored bytes into in_; false at its end.
  bool refill() {
    const std::size_t n = std::size_t(std::min<std::uint64_t>(in_.size(), end_ - at_));
    const std::size_t got = n ? bytes_.readAt(std::int64_t(at_), {in_.data(), n}) : 0;
    at_ += got;
    inStart_ = 0;
    inEnd_ = got;
    return got > 0;
  }
  int nextByte() {
    if (inStart_ == inEnd_ && !refill()) return -1;
    return in_[inStart_++];
  }
  bool inflateRow(std::uint8_t* row) {
    z_.next_out = row;
    z_.avail_out = uInt(rowBytes_);
    while (z_.avail_out > 0) {
      if (z_.avail_in == 0) {
        if (!refill()) return false;
        z_.next_in = in_.data();
        z_.avail_in = uInt(inEnd_);
      }
      const int status = inflate(&z_, Z_NO_FLUSH);
      if (status != Z_OK && !(status == Z_STREAM_END && z_.avail_out == 0)) return false;
    }
    return true;
  }

  TIFF* tif_;
  payload::ByteSource& bytes_;
  std::uint32_t band_;
  std::size_t rowBytes_;
  int bits_;
  std::size_t samples_;
  bool lzw_ = false, differences_ = false, swapped_ = false;
  z_stream z_{};
  std::unique_ptr<LzwCodes> codes_;
  std::uint32_t strip_ = UINT32_MAX;
  std::uint64_t at_ = 0, end_ = 0;
  std::vector<std::uint8_t> in_ = std::vector<std::uint8_t>(std::size_t(64) << 10);
  std::size_t inStart_ = 0, inEnd_ = 0;
};

// Strips: a row at a time (libtiff decodes a strip in order; deflated and
// LZW-coded ones are read here a piece at a time), so no strip is held
// whatever its height.
void decodeStrips(TIFF* tif, payload::ByteSource& bytes, Size size, const Fields& f, const RowFormat& r,
                  PictureRows& rows) {
  const std::size_t lineBytes = tiff::rowBytes(r, std::uint32_t(size.width));
  if (TIFFScanlineSize64(tif) != lineBytes) throw PictureError("TIFF: bad row size");
  const auto raw = std::make_unique_for_overwrite<std::uint8_t[]>(lineBytes);
  std::optional<StreamedStrips> streamed;
  if (StreamedStrips::fit(tif, bytes, f)) streamed.emplace(tif, bytes, f, lineBytes);
  rows.begin(size);
  for (int y = 0; y < size.height && !rows.partDone(); ++y) {
    if (streamed)
      streamed->read(std::uint32_t(y), raw.get());
    else if (TIFFReadScanline(tif, raw.get(), std::uint32_t(y), 0) < 0)
      damaged();
    tiff::convertRow(r, raw.get(), std::uint32_t(size.width), rows.next());
    rows.commit();
  }
}

// Tiles: a row of tiles at a time, converted into a band of the tile
// length, whose rows are then passed on; one tile's samples are held.
void decodeTiles(TIFF* tif, Size size, const Fields& f, const RowFormat& r, PictureRows& rows) {
  const std::uint32_t w = std::uint32_t(size.width), h = std::uint32_t(size.height), tw = f.tileWidth;
  const std::uint64_t tileRow = tiff::rowBytes(r, tw);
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
        tiff::convertRow(r, tile.get() + tileRow * i, cols, band.get() + std::size_t(i) * w + left);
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
    if (TIFFGetStrileByteCount(tif, i) < TIFFVStripSize64(tif, std::min(band, height - top)) / kMostExpansion)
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

  const Fields fields = tiff::fieldsOf(tif.get(), h);
  const QtForm form = tiff::qtFormOf(fields);
  if (const std::optional<RowFormat> r = tiff::rowFormatOf(tif.get(), fields, form)) {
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
