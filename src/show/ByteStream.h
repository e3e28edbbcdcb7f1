#pragma once
// The bytes of a source read in order from a position, a block at a time,
// for decoders that take them one by one. A source that fails ends the
// bytes, as a truncated file does.
#include <cstdint>
#include <vector>

#include "payload/ByteSource.h"

namespace lantern {

class ByteStream {
 public:
  explicit ByteStream(payload::ByteSource& source, std::int64_t from = 0)
      : source_(source), buffer_(std::size_t(64) << 10), position_(from) {}

  // The next byte, or -1 at the end.
  int get() {
    if (at_ == held_ && !refill()) return -1;
    return buffer_[at_++];
  }
  bool read(std::uint8_t* into, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
      const int c = get();
      if (c < 0) return false;
      into[i] = std::uint8_t(c);
    }
    return true;
  }
  // A little-endian 16-bit value, or -1 at the end.
  [[nodiscard]] int u16() {
    const int lo = get(), hi = get();
    return lo < 0 || hi < 0 ? -1 : lo | hi << 8;
  }
  // Past a chain of GIF data sub-blocks; false when the bytes end first.
  bool skipSubBlocks() {
    for (int n; (n = get()) > 0;)
      for (int i = 0; i < n; ++i)
        if (get() < 0) return false;
    return true;
  }

 private:
  bool refill() {
    if (ended_) return false;
    try {
      held_ = source_.readAt(position_, buffer_);
    } catch (const std::exception&) {
      held_ = 0;
    }
    position_ += std::int64_t(held_);
    at_ = 0;
    ended_ = held_ == 0;
    return !ended_;
  }

  payload::ByteSource& source_;
  std::vector<std::uint8_t> buffer_;
  std::int64_t position_;
  std::size_t at_ = 0, held_ = 0;
  bool ended_ = false;
};

}  // namespace lantern
