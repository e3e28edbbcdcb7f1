// Byte layout of the payload records: each named field lands at its offset,
// little-endian, and parsing gives back what was written.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "payload/PayloadError.h"
#include "payload/Records.h"
#include "payload/Sections.h"

namespace lantern::payload {
namespace {

// Builds a little-endian 32-bit value from the four bytes at off, so the bytes 04 03 02 01 give
// 0x01020304; off + 3 must lie inside b.
std::uint32_t u32At(std::span<const std::uint8_t> b, std::size_t off) {
  return std::uint32_t(b[off]) | (std::uint32_t(b[off + 1]) << 8) | (std::uint32_t(b[off + 2]) << 16) |
         (std::uint32_t(b[off + 3]) << 24);
}

// One table row: set changes one field of a default header, and bytes is what that change must
// produce at offset, with every other byte of the serialised header zero.
struct HeaderField {
  const char* name;
  std::function<void(PayloadHeader&)> set;
  std::size_t offset;
  std::vector<std::uint8_t> bytes;
};

// Each row checks one field in isolation, so a field that drifts to the wrong offset or byte order
// fails under its own name, and the parse back proves the layout reads the same way it writes.
TEST(Records, HeaderFieldsSitAtTheirOffsets) {
  // Only the low non-zero bytes are listed because the rest of each slot must stay zero: ItemsSize
  // 0x1234 gives 34 12 at 28 and 29, and ExeFileSize -2 gives the two's complement FE FF FF FF.
  // The flags at 80 to 82 sit one byte apart, while Stretch starts at 84. BackPictureExt fills 108
  // to 112 with no terminator, since Reserved113 begins at 113. Element 6 of Reserved120 is
  // expected at 144.
  const std::vector<HeaderField> rows = {
      {"PayloadSize", [](PayloadHeader& h) { h.PayloadSize = 0x01020304; }, 0, {4, 3, 2, 1}},
      {"ExeFileSize", [](PayloadHeader& h) { h.ExeFileSize = -2; }, 4, {0xFE, 0xFF, 0xFF, 0xFF}},
      {"ItemCount", [](PayloadHeader& h) { h.ItemCount = 7; }, 8, {7, 0, 0, 0}},
      {"MelodyCount", [](PayloadHeader& h) { h.MelodyCount = 3; }, 12, {3}},
      {"MaskCount", [](PayloadHeader& h) { h.MaskCount = 2; }, 16, {2}},
      {"Seconds", [](PayloadHeader& h) { h.Seconds = 9; }, 20, {9}},
      {"DisplayOrder", [](PayloadHeader& h) { h.DisplayOrder = 2; }, 24, {2}},
      {"ItemsSize", [](PayloadHeader& h) { h.ItemsSize = 0x1234; }, 28, {0x34, 0x12}},
      {"BackPictureSize", [](PayloadHeader& h) { h.BackPictureSize = 5; }, 32, {5}},
      {"BackPictureRawSize", [](PayloadHeader& h) { h.BackPictureRawSize = 6; }, 36, {6}},
      {"MasksSize", [](PayloadHeader& h) { h.MasksSize = 7; }, 40, {7}},
      {"PreviewSize", [](PayloadHeader& h) { h.PreviewSize = 8; }, 44, {8}},
      {"MusicSize", [](PayloadHeader& h) { h.MusicSize = 9; }, 48, {9}},
      {"ExtraDataSize", [](PayloadHeader& h) { h.ExtraDataSize = 10; }, 52, {10}},
      {"BannerSize", [](PayloadHeader& h) { h.BannerSize = 11; }, 56, {11}},
      {"FlashControlSize", [](PayloadHeader& h) { h.FlashControlSize = 12; }, 60, {12}},
      {"BackColor1", [](PayloadHeader& h) { h.BackColor1 = 0x00112233; }, 64, {0x33, 0x22, 0x11, 0}},
      {"BackColor2", [](PayloadHeader& h) { h.BackColor2 = 0x00445566; }, 68, {0x66, 0x55, 0x44, 0}},
      {"BackStyle", [](PayloadHeader& h) { h.BackStyle = 8; }, 72, {8}},
      {"BackPictureMode", [](PayloadHeader& h) { h.BackPictureMode = 2; }, 76, {2}},
      {"RandomBackColors", [](PayloadHeader& h) { h.RandomBackColors = true; }, 80, {1}},
      {"RandomBackStyle", [](PayloadHeader& h) { h.RandomBackStyle = true; }, 81, {1}},
      {"BackPerItem", [](PayloadHeader& h) { h.BackPerItem = true; }, 82, {1}},
      {"Stretch", [](PayloadHeader& h) { h.Stretch = 5; }, 84, {5, 0, 0, 0}},
      {"Loop", [](PayloadHeader& h) { h.Loop = true; }, 88, {1}},
      {"Mute", [](PayloadHeader& h) { h.Mute = true; }, 89, {1}},
      {"ShuffleMelody", [](PayloadHeader& h) { h.ShuffleMelody = true; }, 90, {1}},
      {"DesktopStart", [](PayloadHeader& h) { h.DesktopStart = true; }, 91, {1}},
      {"IntroItem", [](PayloadHeader& h) { h.IntroItem = true; }, 92, {1}},
      {"PlayOneRandom", [](PayloadHeader& h) { h.PlayOneRandom = true; }, 93, {1}},
      {"ExitMouseMove", [](PayloadHeader& h) { h.ExitMouseMove = true; }, 94, {1}},
      {"ExitMouseButton", [](PayloadHeader& h) { h.ExitMouseButton = true; }, 95, {1}},
      {"ExitKeyboard", [](PayloadHeader& h) { h.ExitKeyboard = true; }, 96, {1}},
      {"ExitESC", [](PayloadHeader& h) { h.ExitESC = true; }, 97, {1}},
      {"HideGeneralTab", [](PayloadHeader& h) { h.HideGeneralTab = true; }, 98, {1}},
      {"HidePositionTab", [](PayloadHeader& h) { h.HidePositionTab = true; }, 99, {1}},
      {"HideEffectsTab", [](PayloadHeader& h) { h.HideEffectsTab = true; }, 100, {1}},
      {"HideSoundTab", [](PayloadHeader& h) { h.HideSoundTab = true; }, 101, {1}},
      {"HideBehaviorTab", [](PayloadHeader& h) { h.HideBehaviorTab = true; }, 102, {1}},
      {"EffectSpeed", [](PayloadHeader& h) { h.EffectSpeed = 10; }, 104, {10}},
      {"BackPictureExt", [](PayloadHeader& h) { h.BackPictureExt = ".jpeg"; }, 108, {'.', 'j', 'p', 'e', 'g'}},
      {"Reserved113", [](PayloadHeader& h) { h.Reserved113 = {1, 2, 3, 4}; }, 113, {1, 2, 3, 4}},
      {"Reserved120", [](PayloadHeader& h) { h.Reserved120[6] = 0x55; }, 144, {0x55}},
      {"Reserved148", [](PayloadHeader& h) { h.Reserved148 = 0x66; }, 148, {0x66}},
      {"Reserved152", [](PayloadHeader& h) { h.Reserved152 = {7, 8, 9}; }, 152, {7, 8, 9}},
      {"Reserved160", [](PayloadHeader& h) { h.Reserved160 = -1; }, 160, {0xFF, 0xFF, 0xFF, 0xFF}},
  };
  for (const HeaderField& row : rows) {
    SCOPED_TRACE(row.name);
    // A fresh header for each row, so that only the row's field can differ from the all-zero
    // image.
    PayloadHeader h;
    row.set(h);
    const auto bytes = serialise(h);
    // The expected image is zero-initialised, and then only the row's bytes are copied in at its
    // offset.
    std::array<std::uint8_t, kHeaderSize> expected{};
    std::memcpy(expected.data() + row.offset, row.bytes.data(), row.bytes.size());
    EXPECT_EQ(bytes, expected);
    // Needs PayloadHeader equality, so every field, including the reserved ones, must survive the
    // round trip.
    EXPECT_EQ(parseHeader(bytes), h);
  }
}

// Flags are decoded as any non-zero byte, so 0x80 at 88 still reads as true, and the zero byte at
// 89 gives a false Mute. The fixed text field stops at its first zero, so ".p\0ng" reads as ".p".
TEST(Records, FlagsReadAnyNonZeroByteAsTrueAndTextsEndAtTheFirstZero) {
  std::array<std::uint8_t, kHeaderSize> b{};
  b[88] = 0x80;                                            // Loop
  std::memcpy(b.data() + 108, ".p\0ng", 5);                // BackPictureExt
  const PayloadHeader h = parseHeader(b);
  EXPECT_TRUE(h.Loop);
  EXPECT_FALSE(h.Mute);
  EXPECT_EQ(h.BackPictureExt, ".p");
}

// Fixes the full item entry layout: 32-bit fields at 0 to 32 and 548 to 572, the extension in 12
// to 16, and two length-prefixed strings. The font has its length byte at 36 with text from 37,
// and the caption has its length byte at 296 with text from 297.
TEST(Records, ItemEntryLayoutAndRoundTrip) {
  ItemEntry e;
  e.Start = 100;
  e.RawSize = 3770880;
  e.StoredSize = 1858562;
  e.Ext = ".mpeg";
  e.CaptionPosition = 5;
  e.CaptionColor = 0x00ABCDEF;
  e.CaptionMargin = 12;
  e.CaptionBackColor = 0x00010203;
  e.CaptionFont = "Arial";
  // Style bits combine, so 2 | 4 is expected as 6 at 288.
  e.CaptionStyle = 2 | 4;
  e.CaptionSize = 18;
  // 251 characters fill the caption field exactly, which is the largest accepted length.
  e.Caption = std::string(251, 'c');
  e.CaptionTransparent = 1;
  e.CaptionMultiLine = 1;
  e.CaptionShadow = 1;
  e.Duration = -3;
  e.SizeMode = 4;
  e.MaskIndex = 1;
  e.Filter = 2;
  const auto b = serialise(e);
  EXPECT_EQ(u32At(b, 0), 100u);
  EXPECT_EQ(u32At(b, 4), 3770880u);
  EXPECT_EQ(u32At(b, 8), 1858562u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data() + 12), 5), ".mpeg");
  EXPECT_EQ(u32At(b, 20), 5u);
  EXPECT_EQ(u32At(b, 24), 0x00ABCDEFu);
  EXPECT_EQ(u32At(b, 28), 12u);
  EXPECT_EQ(u32At(b, 32), 0x00010203u);
  EXPECT_EQ(b[36], 5);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data() + 37), 5), "Arial");
  EXPECT_EQ(u32At(b, 288), 6u);
  EXPECT_EQ(u32At(b, 292), 18u);
  EXPECT_EQ(b[296], 251);
  // The last caption character lands at 296 + 251 = 547, directly before CaptionTransparent at
  // 548.
  EXPECT_EQ(b[547], 'c');
  EXPECT_EQ(u32At(b, 548), 1u);
  EXPECT_EQ(u32At(b, 552), 1u);
  EXPECT_EQ(u32At(b, 556), 1u);
  // Duration -3 is stored in two's complement, so the raw word equals std::uint32_t(-3).
  EXPECT_EQ(u32At(b, 560), std::uint32_t(-3));
  EXPECT_EQ(u32At(b, 564), 4u);
  EXPECT_EQ(u32At(b, 568), 1u);
  EXPECT_EQ(u32At(b, 572), 2u);
  EXPECT_EQ(parseItemEntry(b), e);
}

// A length byte larger than the field's 251 characters is capped at 251, so parsing never reads
// the following field's bytes as text.
TEST(Records, ShortStringLengthBeyondItsFieldIsCutToTheField) {
  std::array<std::uint8_t, kItemEntrySize> b{};
  b[296] = 255;  // Caption claims 255 characters; the field holds 251
  std::memset(b.data() + 297, 'x', 251);
  b[548] = 1;  // CaptionTransparent must not become part of the text
  const ItemEntry e = parseItemEntry(b);
  EXPECT_EQ(e.Caption, std::string(251, 'x'));
  EXPECT_EQ(e.CaptionTransparent, 1);
}

// For the mask, -1 in the first field gives FFFFFFFF, and the fourth value lands at byte 12. For
// the melody, the third value sits at 8 and the extension at 12. Every byte from 17 to the entry's
// 576-byte end must be zero, which is 559 bytes.
TEST(Records, MaskAndMelodyEntries) {
  const MaskEntry m{-1, 2, 3, 1};
  const auto mb = serialise(m);
  EXPECT_EQ(u32At(mb, 0), 0xFFFFFFFFu);
  EXPECT_EQ(mb[12], 1);
  EXPECT_EQ(parseMaskEntry(mb), m);

  const MelodyEntry s{4, 5, 6, ".mid"};
  const auto sb = serialise(s);
  EXPECT_EQ(u32At(sb, 8), 6u);
  EXPECT_EQ(sb[12], '.');
  EXPECT_EQ(std::count(sb.begin() + 17, sb.end(), 0), 576 - 17);
  EXPECT_EQ(parseMelodyEntry(sb), s);
}

// Text too long for its field makes serialise throw PayloadError rather than truncate. That covers
// a 6-character extension over the 5-byte field, a 252-character caption over 251, and a
// 65536-byte extra string, which exceeds the 65535 that its two-byte length can hold.
TEST(Records, TextsThatDoNotFitTheirFieldAreRefused) {
  ItemEntry longExt;
  longExt.Ext = ".jpeg2";
  EXPECT_THROW((void)serialise(longExt), PayloadError);
  ItemEntry longCaption;
  longCaption.Caption = std::string(252, 'c');
  EXPECT_THROW((void)serialise(longCaption), PayloadError);
  TSCVarSizeInfo x;
  x[ExtraString::Readme] = std::string(65536, 'r');
  EXPECT_THROW((void)serialise(x), PayloadError);
}

// Extra data is 16 strings, each with a two-byte little-endian length followed by its bytes. Title
// is index 0 and gives 04 00 Tide. Effect is index 15 and gives 02 00 01 03. Indices 1 to 14 are
// empty, so each is just 00 00.
TEST(Records, ExtraDataIsSixteenLengthPrefixedStrings) {
  TSCVarSizeInfo x;
  x[ExtraString::Title] = "Tide";
  x[ExtraString::Effect] = std::string("\x01\x03", 2);
  const std::string bytes = serialise(x);
  std::string expected = std::string("\x04\x00Tide", 6);
  for (int i = 1; i < 15; ++i) expected += std::string("\0\0", 2);
  expected += std::string("\x02\x00\x01\x03", 4);
  EXPECT_EQ(bytes, expected);
  EXPECT_EQ(extraStringName(0), "Title");
  EXPECT_EQ(extraStringName(10), "F1link");
  EXPECT_EQ(extraStringName(15), "Effect");
  // Index 3 has no name, so an empty string comes back.
  EXPECT_EQ(extraStringName(3), "");
  EXPECT_EQ(PayloadMark::expected().bytes.size(), 10u);
}

// Sizes are distinct powers of ten, so each start reads off as a run of ones: Masks follow
// FlashControl, Preview, Banner and Items at p + 1 + 10 + 100 + 1000 = p + 1111. The payload start
// is the file size minus PayloadSize, giving 5000000 - 1111317 = 3888683.
TEST(Sections, StartsFollowTheTableFromThePayloadStart) {
  PayloadHeader h;
  h.FlashControlSize = 1;
  h.PreviewSize = 10;
  h.BannerSize = 100;
  h.ItemsSize = 1000;
  h.MasksSize = 10000;
  h.BackPictureSize = 100000;
  h.MusicSize = 1000000;
  h.ExtraDataSize = 32;
  h.PayloadSize = 1111111 + 32 + 174;
  const PayloadLayout l = PayloadLayout::of(h, 5000000);
  EXPECT_EQ(l.payloadStart(), 5000000 - h.PayloadSize);
  const std::int64_t p = l.payloadStart();
  const std::vector<std::pair<Section, std::int64_t>> rows = {
      {Section::FlashControl, p},          {Section::Preview, p + 1},        {Section::Banner, p + 11},
      {Section::Items, p + 111},           {Section::Masks, p + 1111},       {Section::BackPicture, p + 11111},
      {Section::Music, p + 111111},        {Section::ExtraData, p + 1111111}};
  for (const auto& [s, start] : rows) {
    SCOPED_TRACE(std::string(sectionName(s)));
    EXPECT_EQ(l[s].start, start);
    EXPECT_EQ(sectionStart(h, p, s), start);
    // sectionSizeField returns a pointer to a header member, so the layout's size must be the very
    // field the table names.
    EXPECT_EQ(l[s].size, h.*sectionSizeField(s));
  }
  // ExtraData ends at p + 1111143, which must be where the header begins.
  EXPECT_EQ(l[Section::ExtraData].end(), l.headerStart());
}

}  // namespace
}  // namespace lantern::payload
