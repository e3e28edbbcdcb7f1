#include "show/GifDecoder.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "show/ByteStream.h"
#include "show/PictureLoader.h"

namespace lantern {
namespace {

using Palette = std::array<Pixel, 256>;

// Reads a colour table of `count` entries into the first entries of p.
bool readTable(ByteStream& in, int count, Palette& p) {
  std::array<std::uint8_t, 768> rgb{};
  if (!in.read(rgb.data(), std::size_t(count) * 3)) return false;
  for (int i = 0; i < count; ++i)
    p[std::size_t(i)] = 0xFF000000u | Pixel(rgb[std::size_t(i) * 3]) << 16 | Pixel(rgb[std::size_t(i) * 3 + 1]) << 8 |
                        rgb[std::size_t(i) * 3 + 2];
  return true;
}

struct Screen {
  int width = 0, height = 0;
  int background = 0;
  int tableSize = 0;  // 0: no global colour table
  Palette table{};
};

Screen readScreen(ByteStream& in) {
  std::array<std::uint8_t, 6> signature{};
  const bool read = in.read(signature.data(), 6);
  const std::string sig(signature.begin(), signature.end());
  if (!read || (sig != "GIF87a" && sig != "GIF89a")) throw PictureError("GIF: not a GIF file");
  Screen s;
  s.width = in.u16();
  s.height = in.u16();
  const int flags = in.get();
  s.background = in.get();
  if (in.get() < 0 || s.width < 0 || s.height < 0 || flags < 0) throw PictureError("GIF: truncated header");
  if (flags & 0x80) {
    s.tableSize = 2 << (flags & 7);
    if (!readTable(in, s.tableSize, s.table)) throw PictureError("GIF: truncated colour table");
  }
  return s;
}

// The first frame's descriptor, and the transparent colour of the graphic
// control block before it (-1: none).
struct Frame {
  int left = 0, top = 0, width = 0, height = 0;
  bool interlaced = false;
  int transparent = -1;
  int tableSize = 0;  // 0: no local colour table
  Palette table{};
};

// Reads up to the first frame's pixel data.
Frame readFrame(ByteStream& in) {
  Frame f;
  for (;;) {
    const int block = in.get();
    if (block == 0x21) {  // extension
      const int label = in.get();
      if (label == 0xF9) {
        std::array<std::uint8_t, 5> gce{};
        if (!in.read(gce.data(), 1)) throw PictureError("GIF: truncated extension");
        if (gce[0] >= 4) {
          if (!in.read(gce.data() + 1, 4)) throw PictureError("GIF: truncated extension");
          f.transparent = gce[1] & 1 ? gce[4] : -1;
          for (int i = 4; i < gce[0]; ++i) in.get();
        } else {
          for (int i = 0; i < gce[0]; ++i) in.get();
        }
      }
      if (label < 0 || !in.skipSubBlocks()) throw PictureError("GIF: truncated extension");
    } else if (block == 0x2C) {  // image descriptor
      f.left = in.u16();
      f.top = in.u16();
      f.width = in.u16();
      f.height = in.u16();
      const int flags = in.get();
      if (flags < 0 || f.left < 0 || f.top < 0 || f.width < 0 || f.height < 0)
        throw PictureError("GIF: truncated frame");
      f.interlaced = flags & 0x40;
      if (flags & 0x80) {
        f.tableSize = 2 << (flags & 7);
        if (!readTable(in, f.tableSize, f.table)) throw PictureError("GIF: truncated colour table");
      }
      return f;
    } else if (block == 0x3B || block < 0) {
      throw PictureError("GIF: no picture");
    } else {
      throw PictureError("GIF: damaged block");
    }
  }
}

// A canvas of no width or height takes the frame's.
Size canvasOf(const Screen& s, const Frame& f) {
  return {s.width > 0 ? s.width : f.left + f.width, s.height > 0 ? s.height : f.top + f.height};
}

// The LZW-coded pixel indexes of a frame, read from its data sub-blocks.
class Lzw {
 public:
  Lzw(ByteStream& in, int minCodeSize) : in_(in), min_(minCodeSize), clear_(1 << minCodeSize) { reset(); }

  // Fills up to n indexes; answers how many arrived before the data ended
  // (its end code, its end, or a damaged code).
  int read(std::uint8_t* out, int n) {
    int got = 0;
    while (got < n) {
      if (depth_ == 0 && !decode()) {
        ended_ = true;
        break;
      }
      out[got++] = stack_[std::size_t(--depth_)];
    }
    return got;
  }
  // Whether the data ended cleanly, at its end code.
  [[nodiscard]] bool clean() const { return clean_; }

 private:
  static constexpr int kMaxCodes = 4096;

  void reset() {
    size_ = min_ + 1;
    next_ = clear_ + 2;
    old_ = -1;
  }
  int code() {
    while (bits_ < size_) {
      if (blockLeft_ == 0) {
        blockLeft_ = in_.get();
        if (blockLeft_ <= 0) return -1;
      }
      const int c = in_.get();
      if (c < 0) return -1;
      --blockLeft_;
      buffer_ |= std::uint32_t(c) << bits_;
      bits_ += 8;
    }
    const int c = int(buffer_ & ((1u << size_) - 1));
    buffer_ >>= size_;
    bits_ -= size_;
    return c;
  }
  // Pushes the indexes of the next code (reversed); false at the end.
  bool decode() {
    if (ended_) return false;
    for (;;) {
      int c = code();
      if (c < 0) return false;
      if (c == clear_) {
        reset();
        continue;
      }
      if (c == clear_ + 1) {
        clean_ = true;
        return false;
      }
      if (old_ < 0) {
        if (c > clear_) return false;  // damaged: no code defined yet
        stack_[std::size_t(depth_++)] = std::uint8_t(c);
        old_ = first_ = c;
        return true;
      }
      const int in = c;
      if (c > next_ || (c == next_ && next_ >= kMaxCodes)) return false;  // damaged
      if (c == next_) {
        stack_[std::size_t(depth_++)] = std::uint8_t(first_);
        c = old_;
      }
      while (c > clear_) {
        stack_[std::size_t(depth_++)] = suffix_[std::size_t(c)];
        c = prefix_[std::size_t(c)];
      }
      first_ = c;
      stack_[std::size_t(depth_++)] = std::uint8_t(c);
      if (next_ < kMaxCodes) {
        prefix_[std::size_t(next_)] = std::uint16_t(old_);
        suffix_[std::size_t(next_)] = std::uint8_t(first_);
        ++next_;
        if (next_ == (1 << size_) && size_ < 12) ++size_;
      }
      old_ = in;
      return true;
    }
  }

  ByteStream& in_;
  int min_, clear_;
  int size_ = 0, next_ = 0, old_ = -1, first_ = 0;
  std::uint32_t buffer_ = 0;
  int bits_ = 0, blockLeft_ = 0;
  bool ended_ = false, clean_ = false;
  std::array<std::uint16_t, kMaxCodes> prefix_{};
  std::array<std::uint8_t, kMaxCodes> suffix_{};
  std::array<std::uint8_t, kMaxCodes + 1> stack_{};
  int depth_ = 0;
};

// The row of the n-th stored line of a frame.
int storedRow(int n, int height, bool interlaced) {
  if (!interlaced) return n;
  static constexpr int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass) {
    const int inPass = kStart[pass] < height ? (height - kStart[pass] + kStep[pass] - 1) / kStep[pass] : 0;
    if (n < inPass) return kStart[pass] + n * kStep[pass];
    n -= inPass;
  }
  return height;
}

}  // namespace

Size readGifSize(payload::ByteSource& bytes) {
  ByteStream in(bytes);
  const Screen s = readScreen(in);
  if (s.width > 0 && s.height > 0) return {s.width, s.height};
  return canvasOf(s, readFrame(in));
}

Size decodeGif(payload::ByteSource& bytes, PictureRows& rows, std::int64_t maxPixels, DamagedData damaged) {
  ByteStream in(bytes);
  const Screen screen = readScreen(in);
  const Frame f = readFrame(in);
  if (!screen.tableSize && !f.tableSize) throw PictureError("GIF: no colour table");
  const Size canvas = canvasOf(screen, f);
  if (canvas.isEmpty()) throw PictureError("GIF: picture has no pixels");
  if (canvas.area() > maxPixels || canvas.area() > Bitmap32::kMaxPixels) throw PictureError("GIF: picture too large");
  const int minCodeSize = in.get();
  if (minCodeSize < 1 || minCodeSize > 8) throw PictureError("GIF: damaged picture data");

  // Indexes past the table are black.
  Palette palette = f.tableSize ? f.table : screen.table;
  std::fill(palette.begin() + (f.tableSize ? f.tableSize : screen.tableSize), palette.end(), 0xFF000000u);
  const bool transparency = f.transparent >= 0;
  if (transparency) palette[std::size_t(f.transparent)] = 0;
  // Outside the frame: the background colour of the global table (white
  // when it names no entry of it), or nothing with a transparent colour.
  Pixel background = 0xFF000000u;
  if (transparency)
    background = 0;
  else if (screen.tableSize)
    background = screen.background < screen.tableSize ? screen.table[std::size_t(screen.background)] : 0xFFFFFFFFu;
  const Pixel lacking = transparency ? 0 : 0xFF000000u;  // what the file does not deliver

  // The visible part of the frame.
  const int x0 = std::min(f.left, canvas.width), x1 = std::min(f.left + f.width, canvas.width);
  const int y0 = std::min(f.top, canvas.height), y1 = std::min(f.top + f.height, canvas.height);
  std::vector<std::uint8_t> line(std::size_t(std::max(f.width, 1)));
  std::vector<Pixel> canvasRow(std::size_t(canvas.width));
  // A canvas row from the first `valid` indexes of line (the rest lacking).
  auto compose = [&](Pixel* out, int valid) {
    std::fill_n(out, x0, background);
    for (int x = x0; x < x1; ++x) out[x] = x - f.left < valid ? palette[line[std::size_t(x - f.left)]] : lacking;
    std::fill(out + x1, out + canvas.width, background);
  };
  auto backgroundRow = [&](Pixel* out) { std::fill_n(out, canvas.width, background); };

  Lzw lzw(in, minCodeSize);
  int stored = 0;  // lines read
  bool short_ = false;
  // The next stored line's row and how many of its indexes arrived; -1 once
  // the data has ended.
  auto nextLine = [&](int& valid) -> int {
    if (short_ || stored >= f.height) return -1;
    valid = lzw.read(line.data(), f.width);
    if (valid < f.width) {
      short_ = true;
      if (damaged == DamagedData::Refuse) throw PictureError("GIF: damaged or truncated picture data");
      if (valid == 0) return -1;
    }
    return storedRow(stored++, f.height, f.interlaced);
  };

  if (!f.interlaced) {
    rows.begin(canvas);
    // The canvas above the frame, the frame's lines in order, the canvas below.
    backgroundRow(canvasRow.data());
    const bool framed = x0 < x1 && y0 < y1;
    rows.commitRows(canvasRow.data(), framed ? y0 : canvas.height);
    for (int y = y0; framed && y < y1 && !rows.partDone(); ++y) {
      int valid = 0;
      compose(rows.next(), nextLine(valid) >= 0 ? valid : 0);
      rows.commit();
    }
    if (!rows.partDone()) rows.commitRows(canvasRow.data(), canvas.height - rows.rowsDone());
  } else {
    rows.beginScattered(canvas);
    // The rows above and below the frame (all of them without one).
    backgroundRow(canvasRow.data());
    if (x0 < x1) {
      rows.putRows(0, y0, canvasRow.data());
      rows.putRows(y1, canvas.height, canvasRow.data());
    } else {
      rows.putRows(0, canvas.height, canvasRow.data());
    }
    if (x0 < x1 && y0 < y1) {
      std::vector<char> delivered(std::size_t(y1 - y0), 0);
      int valid = 0;
      for (int row; (row = nextLine(valid)) >= 0;) {
        const int y = row + f.top;
        if (y >= y1) continue;
        compose(canvasRow.data(), valid);
        rows.put(y, canvasRow.data());
        delivered[std::size_t(y - y0)] = 1;
      }
      compose(canvasRow.data(), 0);
      for (int y = y0; y < y1; ++y)
        if (!delivered[std::size_t(y - y0)]) rows.put(y, canvasRow.data());
    }
    rows.finish();
  }
  return canvas;
}

}  // namespace lantern
