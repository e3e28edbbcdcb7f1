#include "show/BmpDecoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <vector>

#include "core/LittleEndian.h"
#include "show/Blend.h"
#include "show/ByteStream.h"
#include "show/PictureLoader.h"

namespace lantern {
namespace {

constexpr std::uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitfields = 3, kJpeg = 4, kPng = 5, kAlphaBitfields = 6;

void readAt(payload::ByteSource& f, std::int64_t at, void* into, std::size_t n) {
  if (f.readAt(at, {static_cast<std::uint8_t*>(into), n}) != n) throw PictureError("BMP: truncated file");
}

// One channel of a bit-field pixel, scaled to 8 bits.
struct Channel {
  std::uint32_t mask = 0;
  int shift = 0;
  std::uint32_t max = 0;

  static Channel of(std::uint32_t mask) {
    Channel c{mask, 0, 0};
    if (mask) {
      c.shift = std::countr_zero(mask);
      c.max = mask >> c.shift;
    }
    return c;
  }
  [[nodiscard]] std::uint32_t get(std::uint32_t px, std::uint32_t absent) const {
    if (!mask) return absent;
    const std::uint32_t v = (px & mask) >> shift;
    if (max == 255) return v;
    return std::uint32_t((std::uint64_t(v) * 255 + max / 2) / max);
  }
};

struct Layout {
  Size size;
  bool bottomUp = true;
  int bpp = 0;
  std::int64_t dataOffset = 0;
  std::int64_t stride = 0;
  bool bitfields = false;  // masked 16- or 32-bit pixels
  bool rle = false;        // run-length coded (RLE8, RLE4): bottom-up, no fixed stride
  Channel r, g, b, a;
  std::vector<Pixel> palette;
  std::int64_t maskOffset = 0;  // an icon's AND mask (0: none)
  std::int64_t maskStride = 0;
};

// The info headers read: OS/2's first (12 bytes, 16-bit sizes), Windows'
// (40, then 52 and 56 with masks, 108 and 124), and OS/2's second of 64,
// read as Qt reads it (as Windows' of 40, compression 3 as bit fields).
// Qt reads no other size either.
bool knownInfoHeader(std::uint32_t size) {
  for (const std::uint32_t known : {12u, 40u, 52u, 56u, 64u, 108u, 124u})
    if (size == known) return true;
  return false;
}

// The picture's size in an info header of a known size (h: the file header,
// then the info header's first 12 bytes at least), and whether its rows run
// bottom-up.
struct HeaderSize {
  Size size;
  bool bottomUp = true;
};
HeaderSize sizeInHeader(const std::uint8_t* h, std::uint32_t headerSize, bool icon) {
  if (headerSize == 12) return {{loadLe16(&h[18]), loadLe16(&h[20])}, true};
  const std::int32_t w = std::int32_t(loadLe32(&h[18])), hh = std::int32_t(loadLe32(&h[22]));
  if (w <= 0 || hh == 0 || hh == INT32_MIN || (icon && hh < 0)) throw PictureError("BMP: bad size");
  return {{w, hh < 0 ? -hh : hh}, hh > 0};
}

// Reads the headers. An icon's bitmap has no file header: its info header
// comes first, its pixels right after the palette, its height counts the
// image and the mask.
Layout readLayout(payload::ByteSource& f, std::int64_t maxPixels, bool icon) {
  std::array<std::uint8_t, 14 + 124> h{};
  const std::int64_t info = icon ? 0 : 14;  // where the info header starts
  if (icon) {
    readAt(f, 0, &h[14], 4);
  } else {
    readAt(f, 0, h.data(), 18);
    if (h[0] != 'B' || h[1] != 'M') throw PictureError("BMP: not a bitmap");
  }
  const std::uint32_t headerSize = loadLe32(&h[14]);
  Layout l;
  l.dataOffset = loadLe32(&h[10]);
  std::uint32_t compression = kRgb;
  std::uint32_t colours = 0;
  int paletteEntrySize = 4;
  std::int64_t masksAt = 0;
  if (!knownInfoHeader(headerSize))
    throw PictureError(icon ? "BMP: unknown icon header" : "BMP: unknown info header");
  readAt(f, info, &h[14], headerSize);
  const HeaderSize at = sizeInHeader(h.data(), headerSize, icon);
  l.size = at.size;
  if (icon) l.size.height /= 2;
  l.bottomUp = at.bottomUp;
  if (headerSize == 12) {  // OS/2 core header
    l.bpp = loadLe16(&h[24]);
    paletteEntrySize = 3;
  } else {
    l.bpp = loadLe16(&h[28]);
    compression = loadLe32(&h[30]);
    colours = loadLe32(&h[46]);
    masksAt = headerSize == 40 || headerSize == 64 ? info + headerSize : 0;
  }
  if (l.size.isEmpty()) throw PictureError("BMP: bad size");
  if (loadLe16(&h[headerSize == 12 ? 22 : 26]) != 1) throw PictureError("BMP: bad plane count");
  if (icon && compression != kRgb && compression != kBitfields && compression != kAlphaBitfields)
    throw PictureError("BMP: icon of an unknown encoding");
  std::int64_t masksSize = 0;
  if (compression == kRle8 || compression == kRle4) {
    if (l.bpp != (compression == kRle8 ? 8 : 4)) throw PictureError("BMP: run-length coding of another depth");
    if (!l.bottomUp) throw PictureError("BMP: run-length coding top-down");
    l.rle = true;
    compression = kRgb;
  } else if (compression != kRgb && compression != kBitfields && compression != kAlphaBitfields) {
    throw PictureError("BMP: unknown compression");  // a JPEG or PNG inside is read before (embeddedPicture)
  }

  const int bpp = l.bpp;
  const bool indexed = bpp == 1 || bpp == 4 || bpp == 8;
  if (!indexed && bpp != 16 && bpp != 24 && bpp != 32) throw PictureError("BMP: bad bit count");
  if (indexed && compression != kRgb) throw PictureError("BMP: masks on an indexed bitmap");
  if (bpp == 24 && compression != kRgb) throw PictureError("BMP: masks on a 24-bit bitmap");

  if (compression != kRgb) {
    l.bitfields = true;
    std::array<std::uint8_t, 16> m{};
    if (masksAt) {
      masksSize = compression == kAlphaBitfields ? 16 : 12;
      readAt(f, masksAt, m.data(), std::size_t(masksSize));
    } else {
      std::copy_n(&h[14 + 40], 16, m.begin());
      if (headerSize < 56) std::fill_n(&m[12], 4, 0);
    }
    l.r = Channel::of(loadLe32(&m[0]));
    l.g = Channel::of(loadLe32(&m[4]));
    l.b = Channel::of(loadLe32(&m[8]));
    l.a = Channel::of(loadLe32(&m[12]));
  } else if (bpp == 16) {
    l.bitfields = true;
    l.r = Channel::of(0x7C00);
    l.g = Channel::of(0x03E0);
    l.b = Channel::of(0x001F);
  }

  std::int64_t paletteSize = 0;
  if (indexed) {
    const std::uint32_t most = 1u << bpp;
    const std::uint32_t n = colours == 0 || colours > most ? most : colours;
    std::vector<std::uint8_t> raw(std::size_t(n) * std::size_t(paletteEntrySize));
    paletteSize = std::int64_t(raw.size());
    readAt(f, info + std::int64_t(headerSize), raw.data(), raw.size());
    l.palette.assign(most, 0xFF000000u);  // indexes past the table are black
    for (std::uint32_t i = 0; i < n; ++i) {
      const std::uint8_t* e = &raw[std::size_t(i) * std::size_t(paletteEntrySize)];
      l.palette[i] = 0xFF000000u | Pixel(e[2]) << 16 | Pixel(e[1]) << 8 | e[0];
    }
  }

  // Before the data is looked for: a compressed entry is inflated as far as
  // the header says.
  if (l.size.area() > maxPixels || l.size.area() > Bitmap32::kMaxPixels)
    throw PictureError("BMP: picture too large");
  if (icon) l.dataOffset = info + std::int64_t(headerSize) + masksSize + paletteSize;
  if (l.dataOffset < info) throw PictureError("BMP: bad data offset");
  if (l.rle) return l;  // its rows take what their codes say
  l.stride = ((std::int64_t(l.size.width) * bpp + 31) / 32) * 4;
  // A paletted icon's transparency is its mask; 32-bit ones carry alpha,
  // and 16- and 24-bit ones are drawn opaque, as the show always drew them.
  if (icon && indexed) {
    l.maskOffset = l.dataOffset + l.stride * l.size.height;
    l.maskStride = ((std::int64_t(l.size.width) + 31) / 32) * 4;
  }
  if (l.stride + l.maskStride > (INT64_MAX - l.dataOffset) / l.size.height ||
      !f.holds(l.dataOffset + (l.stride + l.maskStride) * l.size.height))
    throw PictureError("BMP: the pixel data is shorter than the header says");
  return l;
}

// Does any pixel carry a non-zero alpha? Reads the pixel data once.
bool anyAlpha(payload::ByteSource& f, const Layout& l) {
  const Channel a = l.bitfields ? l.a : Channel::of(0xFF000000u);
  if (!a.mask) return false;
  std::vector<std::uint8_t> raw(std::size_t(l.stride));
  for (int y = 0; y < l.size.height; ++y) {
    readAt(f, l.dataOffset + l.stride * y, raw.data(), raw.size());
    for (int x = 0; x < l.size.width; ++x)
      if (loadLe32(&raw[std::size_t(x) * 4]) & a.mask) return true;
  }
  return false;
}

void convertRow(const Layout& l, const std::uint8_t* in, Pixel* out, bool keepAlpha) {
  const int w = l.size.width;
  switch (l.bpp) {
    case 1:
    case 4:
    case 8: {
      const int per = 8 / l.bpp;
      const unsigned mask = (1u << l.bpp) - 1;
      for (int x = 0; x < w; ++x) {
        const unsigned shift = unsigned(8 - l.bpp * (x % per + 1));
        out[x] = l.palette[(in[x / per] >> shift) & mask];
      }
      return;
    }
    case 24:
      for (int x = 0; x < w; ++x, in += 3)
        out[x] = 0xFF000000u | Pixel(in[2]) << 16 | Pixel(in[1]) << 8 | in[0];
      return;
    case 32:
      if (!l.bitfields) {
        for (int x = 0; x < w; ++x, in += 4) {
          const Pixel p = loadLe32(in);
          out[x] = keepAlpha ? p : (p | 0xFF000000u);
        }
        if (keepAlpha) premultiplyRow(out, w);
        return;
      }
      [[fallthrough]];
    default: {  // masked 16- or 32-bit pixels
      const int bytes = l.bpp / 8;
      for (int x = 0; x < w; ++x, in += bytes) {
        const std::uint32_t p = bytes == 2 ? loadLe16(in) : loadLe32(in);
        out[x] = Pixel(keepAlpha ? l.a.get(p, 255) : 255) << 24 | Pixel(l.r.get(p, 0)) << 16 |
                 Pixel(l.g.get(p, 0)) << 8 | Pixel(l.b.get(p, 0));
      }
      if (keepAlpha) premultiplyRow(out, w);
    }
  }
}

// Run-length coded rows, bottom-up, a row at a time: runs of one index (two
// alternating ones for RLE4), literal stretches, end of line, end of
// bitmap and jumps ahead. Pixels the codes skip or never reach take colour
// 0 of the palette; runs are cut at the row's end; data that ends early
// ends the picture there.
void decodeRle(payload::ByteSource& f, const Layout& l, PictureRows& rows) {
  const int w = l.size.width, h = l.size.height;
  const bool four = l.bpp == 4;
  ByteStream in(f, l.dataOffset);
  std::vector<std::uint8_t> indexes(std::size_t(w), 0);
  std::vector<Pixel> row(static_cast<std::size_t>(w));
  int x = 0, y = 0;  // y counts from the bottom
  // Puts rows y .. toRow - 1: the first as coded, the rest (jumped over or
  // never reached) in colour 0, all at once.
  auto flush = [&](int toRow) {
    const int end = std::min(toRow, h);
    if (y < end) {
      for (int i = 0; i < w; ++i) row[std::size_t(i)] = l.palette[indexes[std::size_t(i)]];
      rows.put(h - 1 - y, row.data());
      std::fill(indexes.begin(), indexes.end(), 0);
      ++y;
    }
    if (y < end) {
      std::fill(row.begin(), row.end(), l.palette[0]);
      rows.putRows(h - end, h - y, row.data());
    }
    y = std::max(y, toRow);
  };
  auto set = [&](int index) {
    if (x < w) indexes[std::size_t(x)] = std::uint8_t(index);
    ++x;
  };
  while (y < h) {
    const int count = in.get(), value = in.get();
    if (count < 0 || value < 0) break;
    if (count > 0) {  // a run
      for (int i = 0; i < count && x < w; ++i) set(four ? (i & 1 ? value & 0xF : value >> 4) : value);
      continue;
    }
    if (value == 0) {  // end of line
      flush(y + 1);
      x = 0;
    } else if (value == 1) {  // end of bitmap
      break;
    } else if (value == 2) {  // jump right and up
      const int dx = in.get(), dy = in.get();
      if (dx < 0 || dy < 0) break;
      if (dy > 0) flush(y + dy);
      x += dx;
    } else {  // `value` literal pixels, padded to a whole 16-bit word
      const int bytes = four ? (value + 1) / 2 : value;
      int b = 0;
      for (int i = 0; i < bytes; ++i) {
        if ((b = in.get()) < 0) break;
        if (four) {
          set(b >> 4);
          if (2 * i + 1 < value) set(b & 0xF);
        } else {
          set(b);
        }
      }
      if (b < 0) break;
      if (bytes & 1) in.get();
    }
  }
  flush(h);  // the row in hand, and those never reached
}

// The uncoded rows, bottom-up or top-down, an icon's mask applied.
void decodeRows(payload::ByteSource& f, const Layout& l, PictureRows& rows, bool keepAlpha) {
  std::vector<std::uint8_t> raw(std::size_t(l.stride)), mask(std::size_t(l.maskStride));
  rows.begin(l.size);
  for (int y = 0; y < l.size.height && !rows.partDone(); ++y) {
    const int stored = l.bottomUp ? l.size.height - 1 - y : y;
    readAt(f, l.dataOffset + l.stride * stored, raw.data(), raw.size());
    Pixel* out = rows.next();
    convertRow(l, raw.data(), out, keepAlpha);
    if (l.maskOffset) {
      readAt(f, l.maskOffset + l.maskStride * stored, mask.data(), mask.size());
      for (int x = 0; x < l.size.width; ++x)
        if (mask[std::size_t(x / 8)] & (0x80 >> (x % 8))) out[x] = 0;
    }
    rows.commit();
  }
}

}  // namespace

std::optional<EmbeddedPicture> embeddedPicture(payload::ByteSource& f) {
  std::array<std::uint8_t, 14 + 40> h{};
  if (f.readAt(0, h) != h.size() || h[0] != 'B' || h[1] != 'M') return std::nullopt;
  const std::uint32_t headerSize = loadLe32(&h[14]), compression = loadLe32(&h[30]);
  if (headerSize < 40 || (compression != kJpeg && compression != kPng)) return std::nullopt;
  const std::int64_t offset = loadLe32(&h[10]), length = loadLe32(&h[34]);
  if (offset < 14 + std::int64_t(headerSize)) throw PictureError("BMP: bad data offset");
  return EmbeddedPicture{compression == kPng, offset, length ? length : INT64_MAX - offset};
}

Size readBmpSize(payload::ByteSource& f) {
  std::array<std::uint8_t, 26> h{};
  readAt(f, 0, h.data(), h.size());
  if (h[0] != 'B' || h[1] != 'M') throw PictureError("BMP: not a bitmap");
  const std::uint32_t headerSize = loadLe32(&h[14]);
  if (!knownInfoHeader(headerSize)) throw PictureError("BMP: unknown info header");
  return sizeInHeader(h.data(), headerSize, false).size;
}

Size decodeBmp(payload::ByteSource& f, PictureRows& rows, std::int64_t maxPixels, BmpAlpha alpha) {
  const Layout l = readLayout(f, maxPixels, false);
  if (l.rle) {
    rows.beginScattered(l.size);
    decodeRle(f, l, rows);
    rows.finish();
    return l.size;
  }
  decodeRows(f, l, rows, alpha == BmpAlpha::Keep && l.bpp == 32 && anyAlpha(f, l));
  return l.size;
}

Size readIconBmpSize(payload::ByteSource& entry) {
  std::array<std::uint8_t, 12> h{};
  readAt(entry, 0, h.data(), h.size());
  const bool core = loadLe32(&h[0]) == 12;
  const std::int64_t w = core ? loadLe16(&h[4]) : std::int32_t(loadLe32(&h[4]));
  const std::int64_t hh = core ? loadLe16(&h[6]) : std::int32_t(loadLe32(&h[8]));
  if (w <= 0 || hh < 2) throw PictureError("BMP: bad size");
  return {int(w), int(hh / 2)};
}

Size decodeIconBmp(payload::ByteSource& entry, PictureRows& rows, std::int64_t maxPixels) {
  const Layout l = readLayout(entry, maxPixels, true);
  decodeRows(entry, l, rows, l.bpp == 32);
  return l.size;
}

}  // namespace lantern
