#pragma once
// The records of the payload that a builder appends to the saver's file:
// the 164-byte header and the 10-byte mark at the end of the file, the item,
// mask and melody directory entries, and the sixteen extra-data strings.
//
// Every record parses from and serialises to its exact little-endian byte
// layout (parse/serialise below); the reader and the pack tool both use these
// functions. Colours stay raw 0x00BBGGRR here (Color32::fromColorRef converts).
// Texts are the payload's single-byte characters, kept as raw bytes.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace lantern::payload {

inline constexpr std::size_t kHeaderSize = 164;
inline constexpr std::size_t kMarkSize = 10;
inline constexpr std::size_t kTrailerSize = kHeaderSize + kMarkSize;  // 174
inline constexpr std::size_t kItemEntrySize = 576;
inline constexpr std::size_t kMaskEntrySize = 16;
inline constexpr std::size_t kMelodyEntrySize = 576;
inline constexpr std::size_t kExtraStringCount = 16;

// The last 10 bytes of a saver that carries a payload.
struct PayloadMark {
  static constexpr std::string_view kText = "Kavendrola";
  std::array<std::uint8_t, kMarkSize> bytes{};

  [[nodiscard]] static PayloadMark expected();
  [[nodiscard]] bool valid() const;
  friend bool operator==(const PayloadMark&, const PayloadMark&) = default;
};

struct PayloadHeader {
  std::int32_t PayloadSize = 0;   // bytes from the payload start to the end of the file
  std::int32_t ExeFileSize = 0;   // written as 0; the reader puts the file length here
  std::int32_t ItemCount = 0;
  std::int32_t MelodyCount = 0;
  std::int32_t MaskCount = 0;
  std::int32_t Seconds = 0;
  std::int32_t DisplayOrder = 0;
  std::int32_t ItemsSize = 0;
  std::int32_t BackPictureSize = 0;     // stored zlib stream; 0 = no background picture
  std::int32_t BackPictureRawSize = 0;  // after inflating
  std::int32_t MasksSize = 0;
  std::int32_t PreviewSize = 0;
  std::int32_t MusicSize = 0;
  std::int32_t ExtraDataSize = 0;
  std::int32_t BannerSize = 0;
  std::int32_t FlashControlSize = 0;
  std::uint32_t BackColor1 = 0;  // 0x00BBGGRR
  std::uint32_t BackColor2 = 0;  // 0x00BBGGRR
  std::int32_t BackStyle = 0;
  std::int32_t BackPictureMode = 0;
  bool RandomBackColors = false;
  bool RandomBackStyle = false;
  bool BackPerItem = false;
  std::uint32_t Stretch = 0;
  bool Loop = false;
  bool Mute = false;
  bool ShuffleMelody = false;
  bool DesktopStart = false;
  bool IntroItem = false;
  bool PlayOneRandom = false;
  bool ExitMouseMove = false;
  bool ExitMouseButton = false;
  bool ExitKeyboard = false;
  bool ExitESC = false;
  bool HideGeneralTab = false;
  bool HidePositionTab = false;
  bool HideEffectsTab = false;
  bool HideSoundTab = false;
  bool HideBehaviorTab = false;
  std::int32_t EffectSpeed = 0;
  std::string BackPictureExt;  // with the dot, at most 5 bytes
  // Reserved fields, named by their offset; kept, never used.
  std::array<std::uint8_t, 4> Reserved113{};
  std::array<std::int32_t, 7> Reserved120{};
  std::int32_t Reserved148 = 0;
  std::array<std::uint8_t, 3> Reserved152{};
  std::int32_t Reserved160 = 0;

  friend bool operator==(const PayloadHeader&, const PayloadHeader&) = default;
};

// One show item: a picture, a Flash movie or a video clip (told apart by Ext).
struct ItemEntry {
  std::int32_t Start = 0;       // from the payload start
  std::int32_t RawSize = 0;     // size of the item's file
  std::int32_t StoredSize = 0;  // > 0: zlib stream of this size; 0: stored plain
  std::string Ext;              // with the dot, at most 5 bytes
  std::int32_t CaptionPosition = 0;
  std::uint32_t CaptionColor = 0;  // 0x00BBGGRR
  std::int32_t CaptionMargin = 0;
  std::uint32_t CaptionBackColor = 0;  // 0x00BBGGRR
  std::string CaptionFont;             // at most 251 bytes
  std::int32_t CaptionStyle = 0;       // 1 underline, 2 bold, 4 italic, 8 strike-out
  std::int32_t CaptionSize = 0;        // points
  std::string Caption;                 // at most 251 bytes; empty = no caption
  std::int32_t CaptionTransparent = 0;
  std::int32_t CaptionMultiLine = 0;
  std::int32_t CaptionShadow = 0;
  std::int32_t Duration = 0;    // seconds; <= 0: Seconds applies
  std::int32_t SizeMode = -1;   // -1: the Stretch setting; else 0..5
  std::int32_t MaskIndex = -1;  // -1: no mask
  std::int32_t Filter = 0;      // 0 none, 1 mirror, 2 grey scale

  friend bool operator==(const ItemEntry&, const ItemEntry&) = default;
};

struct MaskEntry {
  std::int32_t Start = 0;  // from the payload start
  std::int32_t RawSize = 0;
  std::int32_t StoredSize = 0;
  std::uint8_t Kind = 0;  // 0 BMP, 1 PNG, other GIF

  friend bool operator==(const MaskEntry&, const MaskEntry&) = default;
};

// Same size and first fields as ItemEntry; bytes 17..575 are unused.
struct MelodyEntry {
  std::int32_t Start = 0;  // from the start of the music section
  std::int32_t RawSize = 0;
  std::int32_t StoredSize = 0;
  std::string Ext;

  friend bool operator==(const MelodyEntry&, const MelodyEntry&) = default;
};

// Index of each named extra-data string; the others are reserved.
enum class ExtraString : std::size_t {
  Title = 0,
  AboutText = 1,
  Website = 2,
  F1link = 10,
  Exitlink = 11,
  Bannerlink = 12,
  Readme = 14,
  Effect = 15,
};

// The name of string i ("Title", ...), or an empty view for a reserved one.
[[nodiscard]] std::string_view extraStringName(std::size_t i);

// The sixteen extra-data strings, each stored as a uint16 length and bytes.
struct TSCVarSizeInfo {
  std::array<std::string, kExtraStringCount> strings;

  [[nodiscard]] std::string& operator[](ExtraString s) { return strings[static_cast<std::size_t>(s)]; }
  [[nodiscard]] const std::string& operator[](ExtraString s) const {
    return strings[static_cast<std::size_t>(s)];
  }
  [[nodiscard]] const std::string& Title() const { return (*this)[ExtraString::Title]; }
  [[nodiscard]] const std::string& AboutText() const { return (*this)[ExtraString::AboutText]; }
  [[nodiscard]] const std::string& Website() const { return (*this)[ExtraString::Website]; }
  [[nodiscard]] const std::string& F1link() const { return (*this)[ExtraString::F1link]; }
  [[nodiscard]] const std::string& Exitlink() const { return (*this)[ExtraString::Exitlink]; }
  [[nodiscard]] const std::string& Bannerlink() const { return (*this)[ExtraString::Bannerlink]; }
  [[nodiscard]] const std::string& Readme() const { return (*this)[ExtraString::Readme]; }
  [[nodiscard]] const std::string& Effect() const { return (*this)[ExtraString::Effect]; }

  friend bool operator==(const TSCVarSizeInfo&, const TSCVarSizeInfo&) = default;
};

// Fixed-size records: parse takes exactly the record's size in bytes;
// serialise writes it (padding zero) and throws PayloadError when a text does
// not fit its field.
[[nodiscard]] PayloadHeader parseHeader(std::span<const std::uint8_t, kHeaderSize> bytes);
[[nodiscard]] std::array<std::uint8_t, kHeaderSize> serialise(const PayloadHeader& h);
[[nodiscard]] PayloadMark parseMark(std::span<const std::uint8_t, kMarkSize> bytes);
[[nodiscard]] ItemEntry parseItemEntry(std::span<const std::uint8_t, kItemEntrySize> bytes);
[[nodiscard]] std::array<std::uint8_t, kItemEntrySize> serialise(const ItemEntry& e);
[[nodiscard]] MaskEntry parseMaskEntry(std::span<const std::uint8_t, kMaskEntrySize> bytes);
[[nodiscard]] std::array<std::uint8_t, kMaskEntrySize> serialise(const MaskEntry& e);
[[nodiscard]] MelodyEntry parseMelodyEntry(std::span<const std::uint8_t, kMelodyEntrySize> bytes);
[[nodiscard]] std::array<std::uint8_t, kMelodyEntrySize> serialise(const MelodyEntry& e);

// Extra data: the sixteen strings one after the other. serialise throws when
// a string is longer than 65,535 bytes. (Parsing reads from the file, one
// string at a time, with bounds: see PayloadReader.)
[[nodiscard]] std::string serialise(const TSCVarSizeInfo& x);

}  // namespace lantern::payload
