/*
 * Classifies media files by fixed byte signatures in their first 16 bytes, and sorts the resulting
 * formats into those usable as sound and those usable as video. mediaFormatOfFile reads the head
 * and hands it to mediaFormatOf, which tests the signatures in a fixed order and returns the first
 * match; a head too short for a signature simply fails that test.
 */
#include "MediaMagic.h"

#include <algorithm>
#include <array>
#include <fstream>

namespace lantern::pack {
namespace {

// The bounds are checked first, so a head shorter than at plus the magic's length never matches.
bool startsWith(std::span<const std::uint8_t> head, std::size_t at, std::string_view magic) {
  return head.size() >= at + magic.size() &&
         std::equal(magic.begin(), magic.end(), head.begin() + std::ptrdiff_t(at),
                    [](char a, std::uint8_t b) { return std::uint8_t(a) == b; });
}

// An MPEG audio frame header: 11 sync bits, a version and a layer that exist.
bool mp3Frame(std::span<const std::uint8_t> h) {
  // For example, 0xFF 0xFB passes: 0xFB & 0xE0 is 0xE0, 0xFB & 0x18 is 0x18 and 0xFB & 0x06 is 2.
  return h.size() >= 2 && h[0] == 0xFF && (h[1] & 0xE0) == 0xE0 && (h[1] & 0x18) != 0x08 && (h[1] & 0x06) != 0;
}

constexpr std::string_view kAsfGuid{"\x30\x26\xB2\x75\x8E\x66\xCF\x11", 8};

}  // namespace

MediaFormat mediaFormatOf(std::span<const std::uint8_t> h) {
  if (startsWith(h, 0, "MThd")) return MediaFormat::Midi;
  if (startsWith(h, 0, "RIFF")) {
    if (startsWith(h, 8, "RMID")) return MediaFormat::Midi;
    if (startsWith(h, 8, "WAVE")) return MediaFormat::Wave;
    if (startsWith(h, 8, "AVI ")) return MediaFormat::Avi;
    // A RIFF file whose form type is not listed here is Unknown and is not tested against the
    // later signatures.
    return MediaFormat::Unknown;
  }
  if (startsWith(h, 0, "ID3") || mp3Frame(h)) return MediaFormat::Mp3;
  if (startsWith(h, 0, "OggS")) return MediaFormat::Ogg;
  if (startsWith(h, 0, "fLaC")) return MediaFormat::Flac;
  if (startsWith(h, 0, kAsfGuid)) return MediaFormat::Asf;
  if (startsWith(h, 0, std::string_view{"\x00\x00\x01\xBA", 4}) || startsWith(h, 0, std::string_view{"\x00\x00\x01\xB3", 4}))
    return MediaFormat::Mpeg;
  // ISO media (MP4, M4A, M4V) and QuickTime: a box or atom type at 4;
  // older QuickTime files start with their movie or data atom instead.
  for (std::string_view box : {"ftyp", "moov", "mdat", "wide"})
    if (startsWith(h, 4, box)) return MediaFormat::Mp4;
  if (startsWith(h, 0, "\x1A\x45\xDF\xA3")) return MediaFormat::Matroska;
  if (startsWith(h, 0, "FWS") || startsWith(h, 0, "CWS") || startsWith(h, 0, "ZWS")) return MediaFormat::Swf;
  return MediaFormat::Unknown;
}

MediaFormat mediaFormatOfFile(const std::filesystem::path& file) {
  std::array<std::uint8_t, 16> head{};
  std::ifstream in(file, std::ios::binary);
  in.read(reinterpret_cast<char*>(head.data()), std::streamsize(head.size()));
  // gcount gives the number of bytes actually read, so a short or unreadable file yields a shorter
  // span, down to an empty one, which matches nothing.
  return mediaFormatOf(std::span(head.data(), std::size_t(std::max<std::streamsize>(in.gcount(), 0))));
}

// Asf and Mp4 count as both sound and video, so the same container can be packed either as a
// melody or as a video item.
bool isSoundFormat(MediaFormat f) {
  switch (f) {
    case MediaFormat::Midi:
    case MediaFormat::Wave:
    case MediaFormat::Mp3:
    case MediaFormat::Ogg:
    case MediaFormat::Flac:
    case MediaFormat::Asf:
    case MediaFormat::Mp4: return true;
    default: return false;
  }
}

bool isVideoFormat(MediaFormat f) {
  switch (f) {
    case MediaFormat::Asf:
    case MediaFormat::Avi:
    case MediaFormat::Mpeg:
    case MediaFormat::Mp4:
    case MediaFormat::Matroska: return true;
    default: return false;
  }
}

}  // namespace lantern::pack
