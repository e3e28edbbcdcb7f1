#pragma once
// The preview bitmap of a saver: 152 x 112 pixels, 32 bits per pixel, as a
// BMP file in memory, made from a picture fitted inside it on black.
#include <cstdint>
#include <filesystem>
#include <vector>

namespace lantern::pack {

inline constexpr int kPreviewWidth = 152;
inline constexpr int kPreviewHeight = 112;

// Throws std::runtime_error when the picture cannot be decoded.
[[nodiscard]] std::vector<std::uint8_t> makePreviewBmp(const std::filesystem::path& picture);

}  // namespace lantern::pack
