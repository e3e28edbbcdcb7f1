/*
 * Maps each payload section, in file order, to its header size field and name, and finds a
 * section's start by summing the sizes before it. PayloadLayout::of derives the payload start from
 * the file length and PayloadSize. It records each section's position and size, rejecting negative
 * sizes and sections that run past the header.
 */
#include "payload/Sections.h"

#include <string>

#include "payload/PayloadError.h"

namespace lantern::payload {
namespace {

struct SectionRow {
  // A pointer to member lets one table drive the name lookup, the start sums and the layout
  // checks.
  std::int32_t PayloadHeader::*size;
  std::string_view name;
};

// In file order.
constexpr std::array<SectionRow, kSectionCount> kSections = {{
    {&PayloadHeader::FlashControlSize, "FlashControl"},
    {&PayloadHeader::PreviewSize, "Preview"},
    {&PayloadHeader::BannerSize, "Banner"},
    {&PayloadHeader::ItemsSize, "Items"},
    {&PayloadHeader::MasksSize, "Masks"},
    {&PayloadHeader::BackPictureSize, "BackPicture"},
    {&PayloadHeader::MusicSize, "Music"},
    {&PayloadHeader::ExtraDataSize, "ExtraData"},
}};

}  // namespace

std::int32_t PayloadHeader::*sectionSizeField(Section s) { return kSections[static_cast<std::size_t>(s)].size; }

std::string_view sectionName(Section s) { return kSections[static_cast<std::size_t>(s)].name; }

std::int64_t sectionStart(const PayloadHeader& h, std::int64_t payloadStart, Section s) {
  std::int64_t pos = payloadStart;
  // Banner, for example, starts at payloadStart + FlashControlSize + PreviewSize; the sizes are
  // not checked here.
  for (std::size_t i = 0; i < static_cast<std::size_t>(s); ++i) pos += h.*kSections[i].size;
  return pos;
}

PayloadLayout PayloadLayout::of(const PayloadHeader& h, std::int64_t fileLength) {
  if (fileLength < std::int64_t(kTrailerSize))
    throw PayloadError("file of " + std::to_string(fileLength) + " bytes is too short to hold a payload");
  // PayloadSize must cover at least the 174-byte trailer and cannot exceed the file.
  if (h.PayloadSize < std::int32_t(kTrailerSize) || h.PayloadSize > fileLength)
    throw PayloadError("PayloadSize " + std::to_string(h.PayloadSize) + " does not fit a file of " +
                       std::to_string(fileLength) + " bytes");
  PayloadLayout l;
  l.fileLength_ = fileLength;
  // A file of 1,000,000 bytes with PayloadSize 50,000 has its payload start at 950,000.
  l.payloadStart_ = fileLength - h.PayloadSize;
  std::int64_t pos = l.payloadStart_;
  for (std::size_t i = 0; i < kSectionCount; ++i) {
    const std::int32_t size = h.*kSections[i].size;
    if (size < 0)
      throw PayloadError(std::string(kSections[i].name) + " section size " + std::to_string(size) + " is negative");
    l.spans_[i] = {pos, size};
    pos += size;
  }
  if (pos > l.headerStart())
    throw PayloadError("sections end at " + std::to_string(pos) + ", past the header at " +
                       std::to_string(l.headerStart()));
  return l;
}

}  // namespace lantern::payload
