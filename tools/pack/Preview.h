#pragma once
// The preview bitmap of a saver: 152 x 112 pixels, 32 bits per pixel, as a
// BMP file in memory, made from a picture fitted inside it on black.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/Bitmap32.h"

namespace lantern::pack {

inline constexpr int kPreviewWidth = 152;
inline constexpr int kPreviewHeight = 112;

// Decodes with the engine's own picture loader (scaled decoding, its pixel
// cap), by `ext` (the picture's extension as stored). Throws
// std::runtime_error when the picture cannot be decoded.
// The preview's pixels: the picture fitted inside the box, its shape kept
// whatever its format, centred on black.
[[nodiscard]] Bitmap32 previewPicture(const std::filesystem::path& picture, const std::string& ext);
[[nodiscard]] std::vector<std::uint8_t> makePreviewBmp(const std::filesystem::path& picture, const std::string& ext);

}  // namespace lantern::pack
