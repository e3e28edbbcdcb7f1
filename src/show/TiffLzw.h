#pragma once
// The LZW decoder of TIFF strips, fed a byte at a time and drained a row at
// a time, so that a strip is never held whole.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace lantern::tiff {

// LZW codes as TIFF writes them (high bits first, 9 to 12 bits, one bit
// more one code early), decoded as they are read: the strings of a code
// that do not fit the bytes asked for wait for the next ask.
class LzwCodes {
 public:
  static constexpr int kClear = 256, kEnd = 257;

  void reset() {
    bits_ = 0;
    held_ = 0;
    restart();
    pending_ = pendingEnd_ = 0;
  }

  // Fills n bytes, taking stored bytes from next() (0 when there are none
  // left); false for damaged codes or codes that end too soon.
  template <typename Next>
  bool decode(std::uint8_t* out, std::size_t n, Next&& next) {
    for (std::size_t done = 0; done < n;) {
      if (pending_ < pendingEnd_) {
        const std::size_t k = std::min(n - done, pendingEnd_ - pending_);
        std::copy_n(string_.data() + pending_, k, out + done);
        pending_ += k;
        done += k;
        continue;
      }
      while (held_ < width_) {
        const int byte = next();
        if (byte < 0) return false;
        bits_ = bits_ << 8 | std::uint32_t(byte);
        held_ += 8;
      }
      const int code = int(bits_ >> (held_ - width_)) & ((1 << width_) - 1);
      held_ -= width_;
      if (code == kClear) {
        restart();
        continue;
      }
      if (code == kEnd) return false;
      if (previous_ < 0) {
        if (code > 255) return false;
        emit(code);
      } else if (code < free_) {
        emit(code);
        add(previous_, string_[0]);
      } else if (code == free_ && free_ < 4096) {
        add(previous_, first_[std::size_t(previous_)]);
        emit(code);
      } else {
        return false;
      }
      previous_ = code;
    }
    return true;
  }

 private:
  void restart() {
    width_ = 9;
    free_ = 258;
    previous_ = -1;
  }
  void add(int prefix, std::uint8_t last) {
    if (free_ >= 4096) return;
    prefix_[std::size_t(free_)] = std::uint16_t(prefix);
    last_[std::size_t(free_)] = last;
    first_[std::size_t(free_)] = first_[std::size_t(prefix)];
    length_[std::size_t(free_)] = std::uint16_t(length_[std::size_t(prefix)] + 1);
    ++free_;
    if (free_ >= (1 << width_) - 1 && width_ < 12) ++width_;
  }
  // The string of a code into string_, to be handed out.
  void emit(int code) {
    const std::size_t n = code < 256 ? 1 : length_[std::size_t(code)];
    for (std::size_t i = n; i-- > 0;) {
      string_[i] = code < 256 ? std::uint8_t(code) : last_[std::size_t(code)];
      if (code >= 256) code = prefix_[std::size_t(code)];
    }
    pending_ = 0;
    pendingEnd_ = n;
  }

  std::uint32_t bits_ = 0;
  int held_ = 0, width_ = 9, free_ = 258, previous_ = -1;
  std::array<std::uint16_t, 4096> prefix_{}, length_ = lengths();
  std::array<std::uint8_t, 4096> last_{}, first_ = firsts();
  std::array<std::uint8_t, 4096> string_{};
  std::size_t pending_ = 0, pendingEnd_ = 0;

  static std::array<std::uint16_t, 4096> lengths() {
    std::array<std::uint16_t, 4096> a{};
    a.fill(1);
    return a;
  }
  static std::array<std::uint8_t, 4096> firsts() {
    std::array<std::uint8_t, 4096> a{};
    for (int i = 0; i < 256; ++i) a[std::size_t(i)] = std::uint8_t(i);
    return a;
  }
};

}  // namespace lantern::tiff
