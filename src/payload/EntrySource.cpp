#include "payload/EntrySource.h"

namespace lantern::payload {
namespace {

template <class E>
EntrySource fromStart(std::int64_t base, const E& e) {
  return {base + e.Start, e.StoredSize > 0 ? Storage::Compressed : Storage::Plain, e.StoredSize, e.RawSize};
}

}  // namespace

EntrySource sourceOf(const PayloadLayout& l, const ItemEntry& e) { return fromStart(l.payloadStart(), e); }
EntrySource sourceOf(const PayloadLayout& l, const MaskEntry& e) { return fromStart(l.payloadStart(), e); }
EntrySource sourceOf(const PayloadLayout& l, const MelodyEntry& e) { return fromStart(l[Section::Music].start, e); }

EntrySource previewSource(const Payload& p) {
  const SectionSpan s = p.layout[Section::Preview];
  return {s.start, Storage::Plain, 0, s.size};
}

EntrySource backgroundPictureSource(const Payload& p) {
  return {p.layout[Section::BackPicture].start, Storage::Compressed, p.header.BackPictureSize,
          p.header.BackPictureRawSize};
}

}  // namespace lantern::payload
