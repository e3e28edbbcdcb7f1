#pragma once
// Pixels are 32-bit 0xAARRGGBB values. Colours stored in a payload are
// 0x00BBGGRR; fromColorRef is the one place where they are converted.
#include <cstdint>

namespace lantern {

using Pixel = std::uint32_t;  // 0xAARRGGBB

struct Color32 {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;

  [[nodiscard]] static constexpr Color32 fromColorRef(std::uint32_t bgr) {
    return {static_cast<std::uint8_t>(bgr & 0xFF), static_cast<std::uint8_t>((bgr >> 8) & 0xFF),
            static_cast<std::uint8_t>((bgr >> 16) & 0xFF), 255};
  }
  [[nodiscard]] static constexpr Color32 fromPixel(Pixel p) {
    return {static_cast<std::uint8_t>((p >> 16) & 0xFF), static_cast<std::uint8_t>((p >> 8) & 0xFF),
            static_cast<std::uint8_t>(p & 0xFF), static_cast<std::uint8_t>(p >> 24)};
  }
  [[nodiscard]] constexpr Pixel pixel() const {
    return (Pixel(a) << 24) | (Pixel(r) << 16) | (Pixel(g) << 8) | Pixel(b);
  }
  [[nodiscard]] constexpr std::uint32_t colorRef() const {
    return std::uint32_t(r) | (std::uint32_t(g) << 8) | (std::uint32_t(b) << 16);
  }
  friend constexpr bool operator==(Color32, Color32) = default;
};

}  // namespace lantern
