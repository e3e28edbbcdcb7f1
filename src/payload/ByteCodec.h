#pragma once
// Little-endian field access for the fixed-size payload records. Each record
// lists its fields once, in a template over a codec: FieldReader fills the
// record from bytes, FieldWriter turns it into bytes. Parsing and writing thus
// share one table of offsets and widths.
#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

#include "core/LittleEndian.h"
#include "payload/PayloadError.h"

namespace lantern::payload {

// Reads fields out of a record's bytes. Offsets are checked by the caller's
// fixed record size; every field lies inside it by construction.
class FieldReader {
 public:
  explicit FieldReader(std::span<const std::uint8_t> bytes) : b_(bytes) {}

  void i32(std::size_t off, std::int32_t& v) const { v = static_cast<std::int32_t>(loadLe32(at(off, 4))); }
  void u32(std::size_t off, std::uint32_t& v) const { v = loadLe32(at(off, 4)); }
  void u8(std::size_t off, std::uint8_t& v) const { v = *at(off, 1); }
  void flag(std::size_t off, bool& v) const { v = *at(off, 1) != 0; }
  // Zero-padded text of `width` bytes; ends at the first zero byte.
  void fixedText(std::size_t off, std::size_t width, std::string& v) const {
    const auto* p = at(off, width);
    std::size_t n = 0;
    while (n < width && p[n] != 0) ++n;
    v.assign(reinterpret_cast<const char*>(p), n);
  }
  // One length byte, then the characters; `width` includes the length byte.
  // A length byte larger than the field holds is cut to the field, so the
  // text never reaches into the following fields.
  void shortString(std::size_t off, std::size_t width, std::string& v) const {
    const auto* p = at(off, width);
    std::size_t n = p[0];
    if (n > width - 1) n = width - 1;
    v.assign(reinterpret_cast<const char*>(p + 1), n);
  }
 private:
  [[nodiscard]] const std::uint8_t* at(std::size_t off, std::size_t width) const {
    if (off + width > b_.size()) throw PayloadError("record field outside its record");
    return b_.data() + off;
  }
  std::span<const std::uint8_t> b_;
};

// Writes fields into a zero-filled record; padding stays zero. A text that
// does not fit its field is an error, never silently cut.
class FieldWriter {
 public:
  explicit FieldWriter(std::span<std::uint8_t> bytes) : b_(bytes) { std::memset(b_.data(), 0, b_.size()); }

  void i32(std::size_t off, const std::int32_t& v) const { storeLe32(at(off, 4), static_cast<std::uint32_t>(v)); }
  void u32(std::size_t off, const std::uint32_t& v) const { storeLe32(at(off, 4), v); }
  void u8(std::size_t off, const std::uint8_t& v) const { *at(off, 1) = v; }
  void flag(std::size_t off, const bool& v) const { *at(off, 1) = v ? 1 : 0; }
  void fixedText(std::size_t off, std::size_t width, const std::string& v) const {
    if (v.size() > width)
      throw PayloadError("text \"" + v + "\" is longer than its field of " + std::to_string(width) + " bytes");
    std::memcpy(at(off, width), v.data(), v.size());
  }
  void shortString(std::size_t off, std::size_t width, const std::string& v) const {
    if (v.size() > width - 1)
      throw PayloadError("text of " + std::to_string(v.size()) + " characters is longer than its field of " +
                         std::to_string(width - 1));
    auto* p = at(off, width);
    p[0] = static_cast<std::uint8_t>(v.size());
    std::memcpy(p + 1, v.data(), v.size());
  }
 private:
  [[nodiscard]] std::uint8_t* at(std::size_t off, std::size_t width) const {
    if (off + width > b_.size()) throw PayloadError("record field outside its record");
    return b_.data() + off;
  }
  std::span<std::uint8_t> b_;
};

}  // namespace lantern::payload
