#include "media/SwfHeader.h"

#include <array>
#include <cstring>
#include <fstream>
#include <vector>

#include <lzma.h>
#include <zlib.h>

namespace lantern::media {
namespace {

using Rect17 = std::array<std::uint8_t, kSwfRectBytes>;

// Bit k counts from the most significant bit of byte 0.
std::uint32_t bitsAt(std::span<const std::uint8_t, kSwfRectBytes> b, int first, int count) {
  std::uint32_t v = 0;
  for (int k = first; k < first + count; ++k) v = (v << 1) | ((b[std::size_t(k / 8)] >> (7 - k % 8)) & 1u);
  return v;
}

// Reads the file in pieces and hands them to `take` until it answers true
// (it has what it needs) or the file ends.
class PieceReader {
 public:
  explicit PieceReader(std::ifstream& in) : in_(in) {}
  // The next piece; empty at the end of the file.
  std::span<const std::uint8_t> next() {
    in_.read(reinterpret_cast<char*>(buf_.data()), std::streamsize(buf_.size()));
    return {buf_.data(), std::size_t(in_.gcount())};
  }

 private:
  std::ifstream& in_;
  std::array<std::uint8_t, 4096> buf_{};
};

Rect17 inflateRect(PieceReader& reader) {
  Rect17 out{};
  z_stream z{};
  if (inflateInit(&z) != Z_OK) throw SwfError("zlib cannot start");
  z.next_out = out.data();
  z.avail_out = uInt(out.size());
  int rc = Z_OK;
  while (z.avail_out > 0 && rc == Z_OK) {
    const auto piece = reader.next();
    if (piece.empty()) break;
    z.next_in = const_cast<Bytef*>(piece.data());
    z.avail_in = uInt(piece.size());
    while (z.avail_out > 0 && z.avail_in > 0 && rc == Z_OK) rc = inflate(&z, Z_SYNC_FLUSH);
  }
  const bool complete = z.avail_out == 0;
  inflateEnd(&z);
  if (!complete) throw SwfError("compressed movie header is damaged or short");
  return out;
}

Rect17 unpackLzmaRect(PieceReader& reader) {
  // After the 8 bytes already read: compressed length (4), properties (5).
  std::vector<std::uint8_t> head;
  auto piece = reader.next();
  head.assign(piece.begin(), piece.end());
  if (head.size() < 9) throw SwfError("LZMA movie header is short");

  lzma_options_lzma options{};
  lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
  if (lzma_properties_decode(&filters[0], nullptr, head.data() + 4, 5) != LZMA_OK)
    throw SwfError("LZMA properties are damaged");
  // Only the first bytes are unpacked, and a match cannot reach back past
  // them: the smallest dictionary does, whatever size the movie claims
  // (up to 4 GiB, which the decoder would otherwise allocate).
  static_cast<lzma_options_lzma*>(filters[0].options)->dict_size = LZMA_DICT_SIZE_MIN;
  lzma_stream s = LZMA_STREAM_INIT;
  const lzma_ret init = lzma_raw_decoder(&s, filters);
  // lzma_properties_decode allocated the options it filled in.
  free(filters[0].options);
  if (init != LZMA_OK) throw SwfError("LZMA cannot start");

  Rect17 out{};
  s.next_out = out.data();
  s.avail_out = out.size();
  s.next_in = head.data() + 9;
  s.avail_in = head.size() - 9;
  lzma_ret rc = LZMA_OK;
  while (s.avail_out > 0 && rc == LZMA_OK) {
    if (s.avail_in == 0) {
      piece = reader.next();
      if (piece.empty()) break;
      s.next_in = piece.data();
      s.avail_in = piece.size();
    }
    rc = lzma_code(&s, LZMA_RUN);
  }
  const bool complete = s.avail_out == 0;
  lzma_end(&s);
  if (!complete) throw SwfError("compressed movie header is damaged or short");
  return out;
}

}  // namespace

Size swfRectSize(std::span<const std::uint8_t, kSwfRectBytes> rect) {
  const int nbits = int(bitsAt(rect, 0, 5));
  const std::uint32_t xmax = bitsAt(rect, 5 + nbits, nbits);
  const std::uint32_t ymax = bitsAt(rect, 5 + 3 * nbits, nbits);
  return {int(xmax / 20), int(ymax / 20)};
}

Size ReadSwfFrameSize(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw SwfError("cannot open " + path);
  in.seekg(0, std::ios::end);
  if (in.tellg() < std::streamoff(kSwfMinFileBytes)) throw SwfError("movie file is too short");
  in.seekg(0);
  std::array<std::uint8_t, 8> sig{};
  in.read(reinterpret_cast<char*>(sig.data()), sig.size());
  if (in.gcount() != std::streamsize(sig.size())) throw SwfError("movie file is too short");

  PieceReader reader(in);
  Rect17 rect{};
  if (std::memcmp(sig.data(), "CWS", 3) == 0) {
    rect = inflateRect(reader);
  } else if (std::memcmp(sig.data(), "ZWS", 3) == 0) {
    rect = unpackLzmaRect(reader);
  } else {
    in.read(reinterpret_cast<char*>(rect.data()), rect.size());
    if (in.gcount() != std::streamsize(rect.size())) throw SwfError("movie file is too short");
  }
  return swfRectSize(rect);
}

}  // namespace lantern::media
