/*
 * Finds the first directory entry of an icon or cursor file and decodes just that entry's byte
 * range, with the PNG decoder when it starts with the PNG signature and the bitmap icon decoder
 * otherwise. Size and decode both go through firstImage, so they pick the same bytes and decoder.
 */
#include "show/IcoDecoder.h"

#include <algorithm>
#include <array>
#include <string>

#include "core/LittleEndian.h"
#include "show/BmpDecoder.h"
#include "show/PictureLoader.h"
#include "show/PngDecoder.h"
#include "show/RangeBytes.h"

namespace lantern {
namespace {


struct Entry {
  RangeBytes bytes;
  bool png = false;
};

// The directory's first image (type 1: icon, 2: cursor).
Entry firstImage(payload::ByteSource& f) {
  std::array<std::uint8_t, 6 + 16> dir{};
  if (f.readAt(0, dir) != dir.size()) throw PictureError("ICO: truncated file");
  // Type and count are 16-bit little-endian fields at bytes 2 and 4.
  const int type = dir[2] | dir[3] << 8, count = dir[4] | dir[5] << 8;
  if (dir[0] != 0 || dir[1] != 0 || (type != 1 && type != 2) || count == 0)
    throw PictureError("ICO: not an icon");
  const std::int64_t length = loadLe32(&dir[6 + 8]), offset = loadLe32(&dir[6 + 12]);
  // The image must start past the header and every entry: with count 2, at offset 6 + 32 = 38 or
  // later; length 8 leaves room for the signature check.
  if (offset < 6 + 16 * std::int64_t(count) || length < 8) throw PictureError("ICO: bad directory entry");
  Entry e{RangeBytes(f, offset, length)};
  std::array<std::uint8_t, 8> head{};
  if (e.bytes.readAt(0, head) != head.size()) throw PictureError("ICO: truncated file");
  static constexpr std::array<std::uint8_t, 8> kPng = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  e.png = head == kPng;
  return e;
}

}  // namespace

Size readIcoSize(payload::ByteSource& bytes) {
  Entry e = firstImage(bytes);
  return e.png ? readPngSize(e.bytes) : readIconBmpSize(e.bytes);
}

Size decodeIco(payload::ByteSource& bytes, PictureRows& rows, std::int64_t maxPixels) {
  Entry e = firstImage(bytes);
  return e.png ? decodePng(e.bytes, rows, maxPixels) : decodeIconBmp(e.bytes, rows, maxPixels);
}

}  // namespace lantern
