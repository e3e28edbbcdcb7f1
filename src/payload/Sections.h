#pragma once
// Where each payload section lies. The sections follow one another without
// gaps from the payload start P = file length - PayloadSize, in the order of
// Section below; the header and the mark close the file.
#include <array>
#include <cstdint>
#include <string_view>

#include "payload/Records.h"

namespace lantern::payload {

enum class Section { FlashControl, Preview, Banner, Items, Masks, BackPicture, Music, ExtraData };
inline constexpr std::size_t kSectionCount = 8;
inline constexpr std::array<Section, kSectionCount> kAllSections = {
    Section::FlashControl, Section::Preview,     Section::Banner, Section::Items,
    Section::Masks,        Section::BackPicture, Section::Music,  Section::ExtraData};

// The header field that holds a section's size (e.g. &PayloadHeader::ItemsSize).
[[nodiscard]] std::int32_t PayloadHeader::*sectionSizeField(Section s);
[[nodiscard]] std::string_view sectionName(Section s);  // "FlashControl", "Items", ...

// P plus the sizes of the sections before s. Pure arithmetic, no checks:
// use PayloadLayout for data read from a file.
[[nodiscard]] std::int64_t sectionStart(const PayloadHeader& h, std::int64_t payloadStart, Section s);

struct SectionSpan {
  std::int64_t start = 0;
  std::int64_t size = 0;
  [[nodiscard]] std::int64_t end() const { return start + size; }
};

// The checked positions of a header's sections inside a file of the given
// length. of() throws PayloadError when PayloadSize is smaller than the
// trailer or larger than the file, when a section size is negative, or when
// the sections together run into the header.
class PayloadLayout {
 public:
  [[nodiscard]] static PayloadLayout of(const PayloadHeader& h, std::int64_t fileLength);

  [[nodiscard]] std::int64_t fileLength() const { return fileLength_; }
  [[nodiscard]] std::int64_t payloadStart() const { return payloadStart_; }
  [[nodiscard]] std::int64_t headerStart() const { return fileLength_ - std::int64_t(kTrailerSize); }
  [[nodiscard]] SectionSpan operator[](Section s) const { return spans_[static_cast<std::size_t>(s)]; }

 private:
  std::int64_t fileLength_ = 0;
  std::int64_t payloadStart_ = 0;
  std::array<SectionSpan, kSectionCount> spans_{};
};

}  // namespace lantern::payload
