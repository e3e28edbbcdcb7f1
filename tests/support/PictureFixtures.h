#pragma once
// Small pictures written byte by byte for the decoder tests and benchmarks:
// GIFs (giflib), PNGs (libpng), TIFFs (libtiff) and JPEGs (libjpeg) with the
// layouts Qt cannot write (interlaced, a frame inside a larger canvas, a
// transparent colour, an orientation tag, a progression of scans), icons
// and run-length coded bitmaps. Users link GIF::GIF, PNG::PNG, TIFF::TIFF
// and, for JPEGs, JPEG::JPEG.
#include <gif_lib.h>
#include <png.h>
#include <tiffio.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "core/Bitmap32.h"

namespace lantern::testing {

struct GifLayout {
  Size canvas{16, 12};
  Rect frame{0, 0, 16, 12};
  bool interlaced = false;
  int transparent = -1;  // a colour index, or none
  int background = 0;    // colour index of the canvas
  bool globalTable = true;
  bool localTable = false;
  // The colour index of frame pixel (x, y).
  std::function<int(int x, int y)> index = [](int x, int y) { return (x * 3 + y * 5) % 16; };
};

// 16 colours: entry i of the global table, and of the local one.
inline GifColorType gifGlobalColour(int i) { return {GifByteType(i * 16), GifByteType(255 - i * 16), GifByteType(i * 5)}; }
inline GifColorType gifLocalColour(int i) { return {GifByteType(255 - i * 10), GifByteType(i * 3), 100}; }

inline std::string gifBytes(const GifLayout& s) {
  std::string out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, [](GifFileType* g, const GifByteType* b, int n) {
    static_cast<std::string*>(g->UserData)->append(reinterpret_cast<const char*>(b), std::size_t(n));
    return n;
  }, &error);
  EGifSetGifVersion(gif, true);
  ColorMapObject* global = GifMakeMapObject(16, nullptr);
  ColorMapObject* local = GifMakeMapObject(16, nullptr);
  for (int i = 0; i < 16; ++i) {
    global->Colors[i] = gifGlobalColour(i);
    local->Colors[i] = gifLocalColour(i);
  }
  EGifPutScreenDesc(gif, s.canvas.width, s.canvas.height, 4, s.background, s.globalTable ? global : nullptr);
  if (s.transparent >= 0) {
    GraphicsControlBlock gcb{};
    gcb.TransparentColor = s.transparent;
    GifByteType ext[4];
    EGifGCBToExtension(&gcb, ext);
    EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext);
  }
  const Rect f = s.frame;
  EGifPutImageDesc(gif, f.left, f.top, f.width(), f.height(), s.interlaced, s.localTable ? local : nullptr);
  std::vector<int> order;
  if (s.interlaced) {
    const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
      for (int y = start[pass]; y < f.height(); y += step[pass]) order.push_back(y);
  } else {
    for (int y = 0; y < f.height(); ++y) order.push_back(y);
  }
  std::vector<GifPixelType> line(std::size_t(f.width()));
  for (int y : order) {
    for (int x = 0; x < f.width(); ++x) line[std::size_t(x)] = GifPixelType(s.index(x, y));
    EGifPutLine(gif, line.data(), f.width());
  }
  EGifCloseFile(gif, &error);
  GifFreeMapObject(global);
  GifFreeMapObject(local);
  return out;
}

// A libpng writer that appends the file's bytes to `out`.
inline png_structp pngWriterInto(std::string& out) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_set_write_fn(png, &out, [](png_structp p, png_bytep data, std::size_t n) {
    static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<const char*>(data), n);
  }, nullptr);
  return png;
}

// A PNG of 8-bit RGBA (or RGB when opaque) pixels, 0xAARRGGBB not
// premultiplied, interlaced (Adam7) or not.
inline std::string pngBytes(Size size, const std::function<Pixel(int x, int y)>& pixel, bool interlaced,
                            bool opaque = false) {
  std::string out;
  png_structp png = pngWriterInto(out);
  png_infop info = png_create_info_struct(png);
  png_set_IHDR(png, info, png_uint_32(size.width), png_uint_32(size.height), 8,
               opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGBA,
               interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 1);
  png_write_info(png, info);
  const int channels = opaque ? 3 : 4;
  std::vector<png_byte> rows(std::size_t(size.width) * std::size_t(size.height) * std::size_t(channels));
  std::vector<png_bytep> rowPointers(std::size_t(size.height));
  for (int y = 0; y < size.height; ++y) {
    png_bytep r = rows.data() + std::size_t(y) * std::size_t(size.width) * std::size_t(channels);
    rowPointers[std::size_t(y)] = r;
    for (int x = 0; x < size.width; ++x, r += channels) {
      const Pixel p = pixel(x, y);
      r[0] = png_byte(p >> 16);
      r[1] = png_byte(p >> 8);
      r[2] = png_byte(p);
      if (!opaque) r[3] = png_byte(p >> 24);
    }
  }
  png_write_image(png, rowPointers.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// A Windows bitmap, bottom-up unless topDown: `values` holds one raw value per
// pixel (a palette index, or the 16/24/32-bit pixel), row by row from the top.
// masks: none for plain pixels, else red, green, blue[, alpha], after an
// info header of infoSize bytes laid out as Windows' of 40 (the rest zeros).
inline std::string bmpBytes(int w, int h, int bpp, const std::vector<std::uint32_t>& values,
                            const std::vector<std::uint32_t>& masks = {},
                            const std::vector<std::uint32_t>& palette = {}, bool topDown = false,
                            int infoSize = 40) {
  const int stride = ((w * bpp + 31) / 32) * 4;
  std::string data(std::size_t(stride * h), '\0');
  for (int y = 0; y < h; ++y) {
    char* row = &data[std::size_t(stride * (topDown ? y : h - 1 - y))];
    for (int x = 0; x < w; ++x) {
      const std::uint32_t v = values[std::size_t(y * w + x)];
      if (bpp < 8) {
        const int per = 8 / bpp;
        row[x / per] = char(row[x / per] | char(v << (8 - bpp * (x % per + 1))));
      } else {
        for (int b = 0; b < bpp / 8; ++b) row[x * (bpp / 8) + b] = char(v >> (8 * b));
      }
    }
  }
  const std::size_t head = 14 + std::size_t(infoSize);
  std::string header(std::max<std::size_t>(head, 54), '\0');  // a shorter header is cut below
  auto put = [](std::string& s, std::size_t at, std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) s[at + std::size_t(i)] = char(v >> (8 * i));
  };
  std::string extra;
  for (std::uint32_t m : masks) {
    std::string b(4, '\0');
    put(b, 0, m, 4);
    extra += b;
  }
  for (std::uint32_t c : palette) {
    std::string b(4, '\0');
    put(b, 0, c, 4);
    extra += b;
  }
  header[0] = 'B';
  header[1] = 'M';
  put(header, 2, std::uint32_t(head + extra.size() + data.size()), 4);
  put(header, 10, std::uint32_t(head + extra.size()), 4);
  put(header, 14, std::uint32_t(infoSize), 4);
  put(header, 18, std::uint32_t(w), 4);
  put(header, 22, std::uint32_t(topDown ? -h : h), 4);
  put(header, 26, 1, 2);
  put(header, 28, std::uint32_t(bpp), 2);
  put(header, 30, masks.empty() ? 0 : masks.size() == 4 ? 6 : 3, 4);
  put(header, 46, std::uint32_t(palette.size()), 4);
  header.resize(head);
  return header + extra + data;
}

// How a test TIFF is laid out: samples of `bits` each (1 to 16) in that
// photometric interpretation, deflated (or as `compression` says) in strips
// of rowsPerStrip rows, or in tiles of `tile` when it is not empty.
struct TiffLayout {
  int samples = 3;
  int bits = 8;
  std::uint16_t photometric = PHOTOMETRIC_RGB;
  int extra = -1;  // the kind of the one extra sample (EXTRASAMPLE_*), or no such tag
  int orientation = ORIENTATION_TOPLEFT;
  int rowsPerStrip = 16;
  Size tile;
  std::uint16_t compression = COMPRESSION_ADOBE_DEFLATE;
  std::uint16_t planar = PLANARCONFIG_CONTIG;
  std::vector<std::uint16_t> colormap;  // red, green then blue entries (palette pictures)
  std::uint16_t predictor = PREDICTOR_NONE;
  bool bigEndian = false;
};

// A TIFF of that layout whose sample s of pixel (x, y) is sample(x, y, s),
// its rows stored as given, written row by row or tile by tile to `file`:
// any size in little memory. JPEG-compressed YCbCr takes RGB samples.
inline void writeTiff(const std::filesystem::path& file, Size size, const TiffLayout& l,
                      const std::function<std::uint32_t(int x, int y, int s)>& sample) {
  TIFF* t = TIFFOpen(file.c_str(), l.bigEndian ? "wb" : "wl");
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, std::uint32_t(size.width));
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, std::uint32_t(size.height));
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, l.samples);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, l.bits);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, l.photometric);
  if (l.extra >= 0) {
    const std::uint16_t extra[] = {std::uint16_t(l.extra)};
    TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, extra);
  }
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, l.planar);
  TIFFSetField(t, TIFFTAG_COMPRESSION, l.compression);
  if (l.compression == COMPRESSION_JPEG) TIFFSetField(t, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
  if (l.predictor != PREDICTOR_NONE) TIFFSetField(t, TIFFTAG_PREDICTOR, l.predictor);
  TIFFSetField(t, TIFFTAG_ORIENTATION, l.orientation);
  if (!l.colormap.empty()) {
    const std::size_t n = l.colormap.size() / 3;
    TIFFSetField(t, TIFFTAG_COLORMAP, l.colormap.data(), l.colormap.data() + n, l.colormap.data() + 2 * n);
  }
  const bool tiled = !l.tile.isEmpty();
  if (tiled) {
    TIFFSetField(t, TIFFTAG_TILEWIDTH, std::uint32_t(l.tile.width));
    TIFFSetField(t, TIFFTAG_TILELENGTH, std::uint32_t(l.tile.height));
  } else {
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, std::uint32_t(l.rowsPerStrip));
  }
  const bool separate = l.planar == PLANARCONFIG_SEPARATE;
  const int perPixel = separate ? 1 : l.samples;
  const int width = tiled ? l.tile.width : size.width;
  const std::size_t rowBytes = (std::size_t(width) * std::size_t(perPixel * l.bits) + 7) / 8;
  std::vector<std::uint8_t> buffer(rowBytes * std::size_t(tiled ? l.tile.height : 1));
  // Row y of the picture from column x0 (width pixels; past the picture:
  // zeros) into `into`, samples of plane `plane` (all when contiguous).
  const auto pack = [&](std::uint8_t* into, int x0, int y, int plane) {
    std::fill_n(into, rowBytes, 0);
    for (int x = 0; x < width; ++x)
      for (int i = 0; i < perPixel; ++i) {
        const int s = separate ? plane : i;
        const std::uint32_t v = x0 + x < size.width && y < size.height ? sample(x0 + x, y, s) : 0;
        const std::size_t at = std::size_t(x * perPixel + i);
        if (l.bits == 16) {
          const std::uint16_t v16 = std::uint16_t(v);
          std::memcpy(into + at * 2, &v16, 2);
        } else if (l.bits == 8) {
          into[at] = std::uint8_t(v);
        } else {
          const std::size_t bit = at * std::size_t(l.bits);
          into[bit / 8] |= std::uint8_t(v << (8 - l.bits - int(bit % 8)));
        }
      }
  };
  const int planes = separate ? l.samples : 1;
  for (int plane = 0; plane < planes; ++plane) {
    if (tiled) {
      for (int ty = 0; ty < size.height; ty += l.tile.height)
        for (int tx = 0; tx < size.width; tx += l.tile.width) {
          for (int r = 0; r < l.tile.height; ++r) pack(buffer.data() + rowBytes * std::size_t(r), tx, ty + r, plane);
          TIFFWriteTile(t, buffer.data(), std::uint32_t(tx), std::uint32_t(ty), 0, std::uint16_t(plane));
        }
    } else {
      for (int y = 0; y < size.height; ++y) {
        pack(buffer.data(), 0, y, plane);
        TIFFWriteScanline(t, buffer.data(), std::uint32_t(y), std::uint16_t(plane));
      }
    }
  }
  TIFFClose(t);
}

// A TIFF of 8-bit samples (1: grey, 3: RGB, 4: RGB and unassociated alpha)
// in strips of rowsPerStrip rows with that orientation tag. Grey takes the
// pixel's blue.
inline void writeTiff(const std::filesystem::path& file, Size size, const std::function<Pixel(int x, int y)>& pixel,
                      int orientation, int rowsPerStrip, int samples = 3) {
  TiffLayout l;
  l.samples = samples;
  l.photometric = samples == 1 ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB;
  l.extra = samples == 4 ? EXTRASAMPLE_UNASSALPHA : -1;
  l.orientation = orientation;
  l.rowsPerStrip = rowsPerStrip;
  writeTiff(file, size, l, [&](int x, int y, int s) {
    const Pixel p = pixel(x, y);
    const int shift[] = {16, 8, 0, 24};
    return samples == 1 ? p & 0xFF : (p >> shift[s]) & 0xFF;
  });
}

// A progressive colour JPEG (several scans, each refining the last) of the
// opaque pixels.
inline std::string progressiveJpegBytes(Size size, const std::function<Pixel(int x, int y)>& pixel) {
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr err{};
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  unsigned char* data = nullptr;
  unsigned long length = 0;
  jpeg_mem_dest(&cinfo, &data, &length);
  cinfo.image_width = JDIMENSION(size.width);
  cinfo.image_height = JDIMENSION(size.height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 90, TRUE);
  jpeg_simple_progression(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<JSAMPLE> row(std::size_t(size.width) * 3);
  for (int y = 0; y < size.height; ++y) {
    for (int x = 0; x < size.width; ++x) {
      const Pixel p = pixel(x, y);
      row[std::size_t(x) * 3] = JSAMPLE(p >> 16);
      row[std::size_t(x) * 3 + 1] = JSAMPLE(p >> 8);
      row[std::size_t(x) * 3 + 2] = JSAMPLE(p);
    }
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&cinfo, &r, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::string out(reinterpret_cast<const char*>(data), length);
  std::free(data);
  return out;
}

// An opaque PNG of one colour, written row by row: any size in little memory
// (a large picture that takes a while to decode).
inline std::string plainPngBytes(Size size, Pixel colour) {
  std::string out;
  png_structp png = pngWriterInto(out);
  png_infop info = png_create_info_struct(png);
  png_set_IHDR(png, info, png_uint_32(size.width), png_uint_32(size.height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 1);
  png_write_info(png, info);
  std::vector<png_byte> row(std::size_t(size.width) * 3);
  for (std::size_t x = 0; x < row.size(); x += 3) {
    row[x] = png_byte(colour >> 16);
    row[x + 1] = png_byte(colour >> 8);
    row[x + 2] = png_byte(colour);
  }
  for (int y = 0; y < size.height; ++y) png_write_row(png, row.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// The bitmap of an icon entry: a 40-byte info header whose height counts
// the image and its 1-bit AND mask, a grey palette for 1 to 8 bits, the
// pixels (0xAARRGGBB; 1 to 8 bits take their index from the low byte)
// and the mask (true: transparent), rows bottom-up.
inline std::string iconDib(Size size, int bpp, const std::function<Pixel(int x, int y)>& pixel,
                           const std::function<bool(int x, int y)>& masked) {
  std::string b;
  auto put = [&](std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b += char(v >> (8 * i));
  };
  put(40, 4);
  put(std::uint32_t(size.width), 4);
  put(std::uint32_t(size.height * 2), 4);
  put(1, 2);
  put(std::uint32_t(bpp), 2);
  b += std::string(24, '\0');
  if (bpp <= 8)
    for (int i = 0; i < (1 << bpp); ++i) put(std::uint32_t(i * 255 / ((1 << bpp) - 1)) * 0x010101u, 4);
  const auto rowOf = [&](int y, int bits, const std::function<std::uint32_t(int x)>& value) {
    std::string row(std::size_t((size.width * bits + 31) / 32 * 4), '\0');
    for (int x = 0; x < size.width; ++x) {
      const std::uint32_t v = value(x);
      if (bits >= 8) {
        for (int i = 0; i < bits / 8; ++i) row[std::size_t(x * bits / 8 + i)] = char(v >> (8 * i));
      } else {
        row[std::size_t(x * bits / 8)] = char(row[std::size_t(x * bits / 8)] | v << (8 - bits - x * bits % 8));
      }
    }
    return row;
  };
  for (int y = size.height - 1; y >= 0; --y)
    b += rowOf(y, bpp, [&](int x) { return bpp <= 8 ? pixel(x, y) & ((1u << bpp) - 1) : pixel(x, y); });
  for (int y = size.height - 1; y >= 0; --y) b += rowOf(y, 1, [&](int x) { return masked(x, y) ? 1u : 0u; });
  return b;
}

// An icon (type 1) or cursor (2) of these entries, as they come (DIBs or
// PNGs); the directory sizes are those of `sizes`.
inline std::string icoBytes(const std::vector<std::pair<Size, std::string>>& entries, int type = 1) {
  std::string b;
  auto put = [&](std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b += char(v >> (8 * i));
  };
  put(0, 2);
  put(std::uint32_t(type), 2);
  put(std::uint32_t(entries.size()), 2);
  std::uint32_t offset = 6 + 16 * std::uint32_t(entries.size());
  for (const auto& [size, data] : entries) {
    b += char(size.width & 0xFF);
    b += char(size.height & 0xFF);
    put(0, 2);
    put(type == 1 ? 1 : 0, 2);
    put(type == 1 ? 32 : 0, 2);
    put(std::uint32_t(data.size()), 4);
    put(offset, 4);
    offset += std::uint32_t(data.size());
  }
  for (const auto& e : entries) b += e.second;
  return b;
}

// A run-length coded bitmap (RLE8 or RLE4) of w x h from its codes, with
// a palette of 16 colours, colour 0 a grey that shows skipped pixels.
inline std::string rleBmp(int w, int h, int bpp, const std::vector<std::uint8_t>& codes) {
  std::string b(54 + 16 * 4, '\0');
  auto put = [&](std::size_t at, std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b[at + std::size_t(i)] = char(v >> (8 * i));
  };
  b[0] = 'B';
  b[1] = 'M';
  put(2, std::uint32_t(b.size() + codes.size()), 4);
  put(10, std::uint32_t(b.size()), 4);
  put(14, 40, 4);
  put(18, std::uint32_t(w), 4);
  put(22, std::uint32_t(h), 4);
  put(26, 1, 2);
  put(28, std::uint32_t(bpp), 2);
  put(30, bpp == 8 ? 1 : 2, 4);
  put(34, std::uint32_t(codes.size()), 4);
  put(46, 16, 4);
  for (int i = 0; i < 16; ++i) put(54 + std::size_t(i) * 4, i == 0 ? 0x808080u : std::uint32_t(i * 0x0F1E2D), 4);
  return b + std::string(codes.begin(), codes.end());
}

}  // namespace lantern::testing
