/*
 * Presents the bytes from start to start + length of another source as a source of its own, with
 * positions counted from the range's start.
 */
#pragma once
// A range of another source, read where it lies: a picture inside another
// file (an icon's entry, a bitmap's embedded JPEG or PNG).
#include <algorithm>
#include <cstdint>
#include <span>
#include <string>

#include "payload/ByteSource.h"

namespace lantern {

class RangeBytes final : public payload::ByteSource {
 public:
  RangeBytes(payload::ByteSource& whole, std::int64_t start, std::int64_t length)
      : whole_(whole), start_(start), length_(length) {}

  std::size_t readAt(std::int64_t position, std::span<std::uint8_t> out) override {
    // A position outside the range reads nothing, and a read stops at the range's end: with length
    // 100, position 90 and 32 bytes asked, 10 are read.
    if (position < 0 || position >= length_) return 0;
    const auto n = std::size_t(std::min<std::int64_t>(std::int64_t(out.size()), length_ - position));
    return whole_.readAt(start_ + position, out.first(n));
  }
  bool holds(std::int64_t n) override { return n <= length_ && whole_.holds(start_ + n); }
  // The clamp keeps the answer within 0..length when the whole source ends before start or runs
  // past the range.
  std::int64_t size() override { return std::clamp<std::int64_t>(whole_.size() - start_, 0, length_); }
  [[nodiscard]] std::int64_t claimedSize() const override {
    return std::clamp<std::int64_t>(whole_.claimedSize() - start_, 0, length_);
  }
  [[nodiscard]] const std::string& name() const override { return whole_.name(); }
  void watch(const std::atomic<bool>* cancel) override { whole_.watch(cancel); }
  void readsForward() override { whole_.readsForward(); }

 private:
  payload::ByteSource& whole_;
  std::int64_t start_, length_;
};

}  // namespace lantern
