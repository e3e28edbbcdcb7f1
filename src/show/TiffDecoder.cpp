#include "show/TiffDecoder.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "show/PictureLoader.h"

namespace lantern {
namespace {

// One band of decoded rows is held at a time; taller strips go elsewhere.
constexpr std::int64_t kMaxBandBytes = std::int64_t(64) << 20;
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

// Strips of 8-bit RGB or grey samples side by side: read a row at a time
// (libtiff decodes a strip in order, and reads a large one in pieces), so
// no strip is held whatever its height. False, having read no pixel, for
// any other layout.
bool decodeScanlines(TIFF* tif, Size size, PictureRows& rows) {
  if (TIFFIsTiled(tif)) return false;
  std::uint16_t bits = 0, samples = 0, planar = 0, photometric = 0;
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
  TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
  if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric)) return false;
  const bool rgb = photometric == PHOTOMETRIC_RGB && samples == 3;
  const bool grey = photometric == PHOTOMETRIC_MINISBLACK && samples == 1;
  if (bits != 8 || planar != PLANARCONFIG_CONTIG || !(rgb || grey)) return false;
  if (TIFFScanlineSize64(tif) != std::uint64_t(size.width) * samples) return false;
  std::vector<std::uint8_t> raw(std::size_t(size.width) * samples);
  rows.begin(size);
  for (int y = 0; y < size.height && !rows.partDone(); ++y) {
    if (TIFFReadScanline(tif, raw.data(), std::uint32_t(y), 0) < 0) throw PictureError("TIFF: damaged picture data");
    Pixel* out = rows.next();
    const std::uint8_t* in = raw.data();
    if (rgb) {
      for (int x = 0; x < size.width; ++x, in += 3) out[x] = 0xFF000000u | Pixel(in[0]) << 16 | Pixel(in[1]) << 8 | in[2];
    } else {
      for (int x = 0; x < size.width; ++x) out[x] = 0xFF000000u | Pixel(in[x]) * 0x010101u;
    }
    rows.commit();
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

  if (decodeScanlines(tif.get(), size, rows)) return size;
  std::uint32_t band = 0;
  if (TIFFIsTiled(tif.get()))
    TIFFGetField(tif.get(), TIFFTAG_TILELENGTH, &band);
  else
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_ROWSPERSTRIP, &band);
  band = std::clamp<std::uint32_t>(band, 1, h);
  if (std::int64_t(band) * w * 4 > kMaxBandBytes) return std::nullopt;

  char message[1024] = "";
  if (!TIFFRGBAImageOK(tif.get(), message)) throw PictureError(std::string("TIFF: ") + message);
  RgbaImage image;
  if (!TIFFRGBAImageBegin(&image.img, tif.get(), 0, message))
    throw PictureError(std::string("TIFF: ") + message);
  image.begun = true;
  // The rows as they are stored, whatever the orientation tag says: Qt's
  // reader gives them so (it reports the orientation for its caller to
  // apply, and the show has never applied it).
  image.img.req_orientation = image.img.orientation;

  std::vector<std::uint32_t> raster(std::size_t(band) * w);
  rows.begin(size);
  for (std::uint32_t top = 0; top < h && !rows.partDone(); top += band) {
    const std::uint32_t n = std::min(band, h - top);
    image.img.row_offset = int(top);
    image.img.col_offset = 0;
    if (!TIFFRGBAImageGet(&image.img, raster.data(), w, n))
      throw PictureError("TIFF: damaged picture data");
    for (std::uint32_t i = 0; i < n; ++i) {
      const std::uint32_t* in = raster.data() + std::size_t(i) * w;
      Pixel* out = rows.next();
      for (std::uint32_t x = 0; x < w; ++x) out[x] = fromAbgr(in[x]);
      rows.commit();
    }
  }
  return size;
}

}  // namespace lantern
