#pragma once
// Where one payload entry's bytes lie in the saver file, in the form
// ExtractToFile takes. Items and masks count Start from the payload start,
// melodies from the music section.
#include <cstdint>
#include <string>

#include "payload/PayloadReader.h"

namespace lantern::payload {

enum class Storage { Plain, Compressed };

struct EntrySource {
  std::int64_t position = 0;  // absolute, in the saver file
  Storage storage = Storage::Plain;
  std::int64_t storedSize = 0;
  std::int64_t rawSize = 0;
  friend bool operator==(const EntrySource&, const EntrySource&) = default;
};

[[nodiscard]] EntrySource sourceOf(const PayloadLayout& layout, const ItemEntry& e);
[[nodiscard]] EntrySource sourceOf(const PayloadLayout& layout, const MaskEntry& e);
[[nodiscard]] EntrySource sourceOf(const PayloadLayout& layout, const MelodyEntry& e);
template <class Entry>
[[nodiscard]] EntrySource sourceOf(const Payload& p, const Entry& e) {
  return sourceOf(p.layout, e);
}
// The trace line of an entry being read: "Loading from compressed stream,
// Position=.., Size=.., UncompressedSize=.." or "Loading from file,
// Position=.., Size=..".
[[nodiscard]] std::string loadingLine(const EntrySource& source);
// The preview bitmap, stored plain.
[[nodiscard]] EntrySource previewSource(const Payload& p);
// The background picture: always one zlib stream.
[[nodiscard]] EntrySource backgroundPictureSource(const Payload& p);

}  // namespace lantern::payload
