/*
 * Converts payload entry records into absolute places in the saver file and writes the trace line
 * for reading one.
 */
#include "payload/EntrySource.h"

namespace lantern::payload {
namespace {

template <class E>
EntrySource fromStart(std::int64_t base, const E& e) {
  // A positive StoredSize marks a zlib entry; zero means a plain one of RawSize bytes. Base 1000
  // and Start 24 give position 1024.
  return {base + e.Start, e.StoredSize > 0 ? Storage::Compressed : Storage::Plain, e.StoredSize, e.RawSize};
}

}  // namespace

EntrySource sourceOf(const PayloadLayout& l, const ItemEntry& e) { return fromStart(l.payloadStart(), e); }
EntrySource sourceOf(const PayloadLayout& l, const MaskEntry& e) { return fromStart(l.payloadStart(), e); }
EntrySource sourceOf(const PayloadLayout& l, const MelodyEntry& e) { return fromStart(l[Section::Music].start, e); }

std::string loadingLine(const EntrySource& s) {
  if (s.storage == Storage::Compressed)
    return "Loading from compressed stream, Position=" + std::to_string(s.position) +
           ", Size=" + std::to_string(s.storedSize) + ", UncompressedSize=" + std::to_string(s.rawSize);
  return "Loading from file, Position=" + std::to_string(s.position) + ", Size=" + std::to_string(s.rawSize);
}

EntrySource previewSource(const Payload& p) {
  const SectionSpan s = p.layout[Section::Preview];
  // An empty preview section gives a raw size of 0, which the readers take as reaching to the end
  // of the file.
  return {s.start, Storage::Plain, 0, s.size};
}

EntrySource backgroundPictureSource(const Payload& p) {
  return {p.layout[Section::BackPicture].start, Storage::Compressed, p.header.BackPictureSize,
          p.header.BackPictureRawSize};
}

}  // namespace lantern::payload
