/*
 * Converts the payload's fixed-size binary records to and from their structs. Each record's layout
 * is written once as a fields function over an Io. With a FieldReader that function fills the
 * record from bytes; with a FieldWriter it writes the record into a zeroed array, so parsing and
 * serialising follow the same offsets. The mark is a plain byte copy compared with
 * PayloadMark::expected. The extra strings are serialised as length-prefixed runs, the form
 * PayloadReader reads back.
 */
#include "payload/Records.h"

#include <algorithm>

#include "payload/ByteCodec.h"

namespace lantern::payload {
namespace {

// Each record's fields, listed once. H is the record or its const form; Io
// is FieldReader (parse) or FieldWriter (serialise).
template <class Io, class H>
void headerFields(const Io& io, H& h) {
  // Offsets are byte positions in the kHeaderSize buffer; the i32 and u32 fields take four bytes
  // each, so BackColor1 at 64 follows FlashControlSize at 60.
  io.i32(0, h.PayloadSize);
  io.i32(4, h.ExeFileSize);
  io.i32(8, h.ItemCount);
  io.i32(12, h.MelodyCount);
  io.i32(16, h.MaskCount);
  io.i32(20, h.Seconds);
  io.i32(24, h.DisplayOrder);
  io.i32(28, h.ItemsSize);
  io.i32(32, h.BackPictureSize);
  io.i32(36, h.BackPictureRawSize);
  io.i32(40, h.MasksSize);
  io.i32(44, h.PreviewSize);
  io.i32(48, h.MusicSize);
  io.i32(52, h.ExtraDataSize);
  io.i32(56, h.BannerSize);
  io.i32(60, h.FlashControlSize);
  io.u32(64, h.BackColor1);
  io.u32(68, h.BackColor2);
  io.i32(72, h.BackStyle);
  io.i32(76, h.BackPictureMode);
  // Flags take one byte each and are packed from 80 to 102; no field is at 103, so EffectSpeed
  // starts at 104.
  io.flag(80, h.RandomBackColors);
  io.flag(81, h.RandomBackStyle);
  io.flag(82, h.BackPerItem);
  io.u32(84, h.Stretch);
  io.flag(88, h.Loop);
  io.flag(89, h.Mute);
  io.flag(90, h.ShuffleMelody);
  io.flag(91, h.DesktopStart);
  io.flag(92, h.IntroItem);
  io.flag(93, h.PlayOneRandom);
  io.flag(94, h.ExitMouseMove);
  io.flag(95, h.ExitMouseButton);
  io.flag(96, h.ExitKeyboard);
  io.flag(97, h.ExitESC);
  io.flag(98, h.HideGeneralTab);
  io.flag(99, h.HidePositionTab);
  io.flag(100, h.HideEffectsTab);
  io.flag(101, h.HideSoundTab);
  io.flag(102, h.HideBehaviorTab);
  io.i32(104, h.EffectSpeed);
  // BackPictureExt takes the five bytes 108 to 112; the reserved bytes begin right after, at 113.
  io.fixedText(108, 5, h.BackPictureExt);
  for (std::size_t i = 0; i < h.Reserved113.size(); ++i) io.u8(113 + i, h.Reserved113[i]);
  // Reserved120 is read as 32-bit values four bytes apart: element i lies at 120 + 4i.
  for (std::size_t i = 0; i < h.Reserved120.size(); ++i) io.i32(120 + 4 * i, h.Reserved120[i]);
  io.i32(148, h.Reserved148);
  for (std::size_t i = 0; i < h.Reserved152.size(); ++i) io.u8(152 + i, h.Reserved152[i]);
  io.i32(160, h.Reserved160);
}

// Start, RawSize, StoredSize and Ext open the item and the melody entry alike.
template <class Io, class E>
void storedFileFields(const Io& io, E& e) {
  // A melody entry is made of these four fields alone; an item entry adds its caption and display
  // fields from byte 20.
  io.i32(0, e.Start);
  io.i32(4, e.RawSize);
  io.i32(8, e.StoredSize);
  io.fixedText(12, 5, e.Ext);
}

template <class Io, class E>
void itemFields(const Io& io, E& e) {
  storedFileFields(io, e);
  io.i32(20, e.CaptionPosition);
  io.u32(24, e.CaptionColor);
  io.i32(28, e.CaptionMargin);
  io.u32(32, e.CaptionBackColor);
  // CaptionFont takes 252 bytes from 36, so CaptionStyle follows at 288; Caption takes the same
  // width, from 296 to 548.
  io.shortString(36, 252, e.CaptionFont);
  io.i32(288, e.CaptionStyle);
  io.i32(292, e.CaptionSize);
  io.shortString(296, 252, e.Caption);
  io.i32(548, e.CaptionTransparent);
  io.i32(552, e.CaptionMultiLine);
  io.i32(556, e.CaptionShadow);
  io.i32(560, e.Duration);
  io.i32(564, e.SizeMode);
  io.i32(568, e.MaskIndex);
  io.i32(572, e.Filter);
}

template <class Io, class E>
void maskFields(const Io& io, E& e) {
  io.i32(0, e.Start);
  io.i32(4, e.RawSize);
  io.i32(8, e.StoredSize);
  io.u8(12, e.Kind);
}

template <class Record, std::size_t N, class Fields>
Record parseWith(std::span<const std::uint8_t, N> bytes, Fields fields) {
  // Record r{} value-initialises the struct, so any member the fields function does not set stays
  // zero.
  Record r{};
  fields(FieldReader(bytes), r);
  return r;
}

template <std::size_t N, class Record, class Fields>
std::array<std::uint8_t, N> serialiseWith(const Record& r, Fields fields) {
  // out{} starts zeroed, so bytes that no field writes, such as header byte 103, are serialised as
  // zero.
  std::array<std::uint8_t, N> out{};
  fields(FieldWriter(out), r);
  return out;
}

// Index i names extra string i; an empty name marks a slot that has none.
constexpr std::array<std::string_view, kExtraStringCount> kExtraStringNames = {
    "Title", "AboutText", "Website", "", "", "", "", "", "",
    "",      "F1link",    "Exitlink", "Bannerlink", "", "Readme", "Effect"};

}  // namespace

PayloadMark PayloadMark::expected() {
  PayloadMark m;
  std::copy(kText.begin(), kText.end(), m.bytes.begin());
  return m;
}

// valid compares the whole mark with the expected bytes, so a single differing byte makes it fail.
bool PayloadMark::valid() const { return *this == expected(); }

std::string_view extraStringName(std::size_t i) {
  // An index past the table answers an empty name instead of failing.
  return i < kExtraStringNames.size() ? kExtraStringNames[i] : std::string_view{};
}

PayloadHeader parseHeader(std::span<const std::uint8_t, kHeaderSize> bytes) {
  return parseWith<PayloadHeader>(bytes, [](const FieldReader& io, PayloadHeader& h) { headerFields(io, h); });
}
std::array<std::uint8_t, kHeaderSize> serialise(const PayloadHeader& h) {
  return serialiseWith<kHeaderSize>(h, [](const FieldWriter& io, const PayloadHeader& r) { headerFields(io, r); });
}

PayloadMark parseMark(std::span<const std::uint8_t, kMarkSize> bytes) {
  PayloadMark m;
  std::copy(bytes.begin(), bytes.end(), m.bytes.begin());
  return m;
}

ItemEntry parseItemEntry(std::span<const std::uint8_t, kItemEntrySize> bytes) {
  return parseWith<ItemEntry>(bytes, [](const FieldReader& io, ItemEntry& e) { itemFields(io, e); });
}
std::array<std::uint8_t, kItemEntrySize> serialise(const ItemEntry& e) {
  return serialiseWith<kItemEntrySize>(e, [](const FieldWriter& io, const ItemEntry& r) { itemFields(io, r); });
}

MaskEntry parseMaskEntry(std::span<const std::uint8_t, kMaskEntrySize> bytes) {
  return parseWith<MaskEntry>(bytes, [](const FieldReader& io, MaskEntry& e) { maskFields(io, e); });
}
std::array<std::uint8_t, kMaskEntrySize> serialise(const MaskEntry& e) {
  return serialiseWith<kMaskEntrySize>(e, [](const FieldWriter& io, const MaskEntry& r) { maskFields(io, r); });
}

MelodyEntry parseMelodyEntry(std::span<const std::uint8_t, kMelodyEntrySize> bytes) {
  return parseWith<MelodyEntry>(bytes, [](const FieldReader& io, MelodyEntry& e) { storedFileFields(io, e); });
}
std::array<std::uint8_t, kMelodyEntrySize> serialise(const MelodyEntry& e) {
  return serialiseWith<kMelodyEntrySize>(
      e, [](const FieldWriter& io, const MelodyEntry& r) { storedFileFields(io, r); });
}

std::string serialise(const TSCVarSizeInfo& x) {
  std::string out;
  for (const std::string& s : x.strings) {
    // The length must fit the two-byte prefix; a longer string throws before any of its bytes are
    // added.
    if (s.size() > 0xFFFF)
      throw PayloadError("extra-data string of " + std::to_string(s.size()) + " bytes is longer than 65535");
    // The low byte comes first, as readExtraStrings expects: a 300-byte string is prefixed 0x2C,
    // 0x01.
    out.push_back(static_cast<char>(s.size() & 0xFF));
    out.push_back(static_cast<char>(s.size() >> 8));
    out += s;
  }
  return out;
}

}  // namespace lantern::payload
