#pragma once
// What a media file is to the saver by its extension: a Flash movie, a video
// clip (played by the media player in the movie panel) or a melody (played
// by the media player beside the show). One table for the engine, which
// decides an item's kind from its stored extension, and for the pack tool.
// Extensions are compared without regard to case, with or without their
// dot, and read up to their first zero byte.
#include <span>
#include <string_view>

namespace lantern::media {

enum class MediaKind { None, Flash, Video, Melody };

struct MediaExtension {
  std::string_view ext;  // upper case, with the dot
  MediaKind kind;
  bool compressed;       // the format is compressed already: zlib gains nothing
};

[[nodiscard]] std::span<const MediaExtension> mediaExtensions();
// None for any extension not in the table (pictures among them).
[[nodiscard]] MediaKind mediaKindOf(std::string_view ext);
// The row of `ext`; null when it has none.
[[nodiscard]] const MediaExtension* mediaExtensionOf(std::string_view ext);

}  // namespace lantern::media
