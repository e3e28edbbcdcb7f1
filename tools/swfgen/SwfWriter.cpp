#include "SwfWriter.h"

#include <algorithm>
#include <stdexcept>

#include <lzma.h>
#include <zlib.h>

namespace lantern::swfgen {
namespace {

constexpr int kTwips = 20;

// Bits are written most significant first, records aligned to bytes.
class BitWriter {
 public:
  void bits(std::uint32_t value, int count) {
    for (int i = count - 1; i >= 0; --i) {
      if (used_ == 0) out_.push_back(0);
      if ((value >> i) & 1u) out_.back() |= std::uint8_t(0x80 >> used_);
      used_ = (used_ + 1) % 8;
    }
  }
  void sbits(std::int32_t value, int count) { bits(std::uint32_t(value) & ((1u << count) - 1), count); }
  void align() { used_ = 0; }
  void u8(int v) { align(); out_.push_back(std::uint8_t(v)); }
  void u16(int v) { u8(v & 0xFF); u8((v >> 8) & 0xFF); }
  void u32(std::uint32_t v) { u16(int(v & 0xFFFF)); u16(int(v >> 16)); }
  void rgb(std::uint32_t c) { u8(int(c >> 16) & 0xFF); u8(int(c >> 8) & 0xFF); u8(int(c) & 0xFF); }
  void bytes(const std::vector<std::uint8_t>& b) { align(); out_.insert(out_.end(), b.begin(), b.end()); }
  std::vector<std::uint8_t>& data() { return out_; }

 private:
  std::vector<std::uint8_t> out_;
  int used_ = 0;  // bits used of the last byte
};

// Bits a signed value needs, sign included.
int signedBits(std::int32_t v) {
  int n = 1;
  while (v < -(1 << (n - 1)) || v >= (1 << (n - 1))) ++n;
  return n;
}

void rect(BitWriter& w, int xmax, int ymax) {
  const int n = std::max(signedBits(xmax), signedBits(ymax));
  w.bits(std::uint32_t(n), 5);
  w.sbits(0, n);
  w.sbits(xmax, n);
  w.sbits(0, n);
  w.sbits(ymax, n);
  w.align();
}

void tag(BitWriter& w, int code, const std::vector<std::uint8_t>& body) {
  if (body.size() < 0x3F) {
    w.u16((code << 6) | int(body.size()));
  } else {
    w.u16((code << 6) | 0x3F);
    w.u32(std::uint32_t(body.size()));
  }
  w.bytes(body);
}

std::vector<std::uint8_t> defineSquare(int id, int side, std::uint32_t colour) {
  BitWriter w;
  w.u16(id);
  rect(w, side, side);
  w.u8(1);  // one fill style: solid
  w.u8(0);
  w.rgb(colour);
  w.u8(0);  // no line styles
  w.bits(1, 4);  // fill index bits
  w.bits(0, 4);  // line index bits
  // Style change: move to (0, 0), fill style 1.
  const int mb = signedBits(side);
  w.bits(0, 1);
  w.bits(0b00101, 5);
  w.bits(std::uint32_t(mb), 5);
  w.sbits(0, mb);
  w.sbits(0, mb);
  w.bits(1, 1);
  // Four straight edges: right, down, left, up.
  const int eb = std::max(signedBits(side), 2);
  const int deltas[4][2] = {{side, 0}, {0, side}, {-side, 0}, {0, -side}};
  for (const auto& d : deltas) {
    w.bits(0b11, 2);  // edge, straight
    w.bits(std::uint32_t(eb - 2), 4);
    w.bits(0, 1);  // not general
    w.bits(d[0] == 0 ? 1 : 0, 1);  // vertical?
    w.sbits(d[0] == 0 ? d[1] : d[0], eb);
  }
  w.bits(0, 6);  // end of shape
  w.align();
  return std::move(w.data());
}

std::vector<std::uint8_t> placeAt(int id, int x, int y, bool first) {
  BitWriter w;
  w.u8(first ? 0x06 : 0x05);  // matrix + character, or matrix + move
  w.u16(1);  // depth
  if (first) w.u16(id);
  const int n = std::max(signedBits(x), signedBits(y));
  w.bits(0, 1);  // no scale
  w.bits(0, 1);  // no rotation
  w.bits(std::uint32_t(n), 5);
  w.sbits(x, n);
  w.sbits(y, n);
  w.align();
  return std::move(w.data());
}

std::vector<std::uint8_t> zlibOf(const std::vector<std::uint8_t>& in) {
  uLongf size = compressBound(uLong(in.size()));
  std::vector<std::uint8_t> out(size);
  if (compress2(out.data(), &size, in.data(), uLong(in.size()), 9) != Z_OK)
    throw std::runtime_error("zlib failed");
  out.resize(size);
  return out;
}

// Raw LZMA with its 5 property bytes in front, as compressed movies hold it.
std::vector<std::uint8_t> lzmaOf(const std::vector<std::uint8_t>& in) {
  lzma_options_lzma opt;
  lzma_lzma_preset(&opt, 6);
  lzma_stream s = LZMA_STREAM_INIT;
  if (lzma_alone_encoder(&s, &opt) != LZMA_OK) throw std::runtime_error("lzma failed");
  std::vector<std::uint8_t> out(in.size() + in.size() / 2 + 1024);
  s.next_in = in.data();
  s.avail_in = in.size();
  s.next_out = out.data();
  s.avail_out = out.size();
  const lzma_ret rc = lzma_code(&s, LZMA_FINISH);
  out.resize(out.size() - s.avail_out);
  lzma_end(&s);
  if (rc != LZMA_STREAM_END) throw std::runtime_error("lzma failed");
  // The .lzma header: properties (5) and the unpacked size (8), dropped.
  out.erase(out.begin() + 5, out.begin() + 13);
  return out;
}

}  // namespace

std::vector<std::uint8_t> writeSwf(const SwfMovie& m) {
  BitWriter body;  // everything after the 8-byte file header
  rect(body, m.width * kTwips, m.height * kTwips);
  body.u8(0);  // frame rate, 8.8 fixed point
  body.u8(m.frameRate);
  body.u16(m.frames);

  BitWriter background;
  background.rgb(m.background);
  tag(body, 9, background.data());  // SetBackgroundColor
  const int side = m.shapeSize * kTwips;
  tag(body, 2, defineSquare(1, side, m.shape));  // DefineShape

  const int travel = std::max(0, m.width - m.shapeSize) * kTwips;
  const int y = std::max(0, m.height - m.shapeSize) / 2 * kTwips;
  for (int f = 0; f < m.frames; ++f) {
    const int x = m.frames > 1 ? travel * f / (m.frames - 1) : 0;
    tag(body, 26, placeAt(1, x, y, f == 0));  // PlaceObject2
    if (m.stopAtEnd && f == m.frames - 1) tag(body, 12, {0x07, 0x00});  // DoAction: stop
    tag(body, 1, {});  // ShowFrame
  }
  tag(body, 0, {});  // End

  const std::vector<std::uint8_t>& plain = body.data();
  BitWriter file;
  const char* sig = m.compression == SwfCompression::Zlib   ? "CWS"
                    : m.compression == SwfCompression::Lzma ? "ZWS"
                                                            : "FWS";
  file.u8(sig[0]);
  file.u8(sig[1]);
  file.u8(sig[2]);
  file.u8(m.version);
  file.u32(std::uint32_t(8 + plain.size()));
  switch (m.compression) {
    case SwfCompression::None:
      file.bytes(plain);
      break;
    case SwfCompression::Zlib:
      file.bytes(zlibOf(plain));
      break;
    case SwfCompression::Lzma: {
      const std::vector<std::uint8_t> packed = lzmaOf(plain);
      file.u32(std::uint32_t(packed.size() - 5));
      file.bytes(packed);
      break;
    }
  }
  return std::move(file.data());
}

}  // namespace lantern::swfgen
