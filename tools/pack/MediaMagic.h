#pragma once
// What a melody or a movie file is, from its first bytes: the formats the
// engine's players take, recognised by their magic numbers.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

namespace lantern::pack {

enum class MediaFormat { Unknown, Midi, Wave, Mp3, Ogg, Flac, Asf, Avi, Mpeg, Mp4, Matroska, Swf };

[[nodiscard]] MediaFormat mediaFormatOf(std::span<const std::uint8_t> head);
// Reads the first bytes of the file; Unknown when it cannot be read.
[[nodiscard]] MediaFormat mediaFormatOfFile(const std::filesystem::path& file);

[[nodiscard]] bool isSoundFormat(MediaFormat f);  // may be packed as a melody
[[nodiscard]] bool isVideoFormat(MediaFormat f);  // may be packed as a video item

}  // namespace lantern::pack
