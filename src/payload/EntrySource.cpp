#include "payload/EntrySource.h"

namespace lantern::payload {
namespace {

template <class E>
EntrySource fromStart(std::int64_t base, const E& e) {
  return {base + e.Start, e.StoredSize > 0 ? Storage::Compressed : Storage::Plain, e.StoredSize, e.RawSize};
}

}  // namespace

EntrySource sourceOf(const Payload& p, const ItemEntry& e) { return fromStart(p.layout.payloadStart(), e); }
EntrySource sourceOf(const Payload& p, const MaskEntry& e) { return fromStart(p.layout.payloadStart(), e); }
EntrySource sourceOf(const Payload& p, const MelodyEntry& e) {
  return fromStart(p.layout[Section::Music].start, e);
}

EntrySource previewSource(const Payload& p) {
  const SectionSpan s = p.layout[Section::Preview];
  return {s.start, Storage::Plain, 0, s.size};
}

EntrySource backgroundPictureSource(const Payload& p) {
  return {p.layout[Section::BackPicture].start, Storage::Compressed, p.header.BackPictureSize,
          p.header.BackPictureRawSize};
}

std::string backgroundPictureFileName(const Payload& p) { return p.tempDir + "SSBG" + p.header.BackPictureExt; }

}  // namespace lantern::payload
