#pragma once
// The wallpaper file: one fixed BMP file in the saver's data folder, written
// from a picture item's own file. A .bmp file (any letter case) is copied
// byte for byte; any other picture is decoded at its own size and saved as a
// 24-bit BMP. The new file is written beside the old one and renamed over it
// only when complete, so a failure or a crash midway leaves the old
// wallpaper as it was and no partial file behind.
#include <filesystem>
#include <stdexcept>
#include <string>

#include "show/PictureLoader.h"

namespace lantern {

class WallpaperError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr const char* kWallpaperFileName = "Screen Saver Wallpaper.bmp";

// windowsDir + "/Screen Saver Wallpaper.bmp".
[[nodiscard]] std::filesystem::path wallpaperFileIn(const std::filesystem::path& windowsDir);

// Writes `target` from `picture`, creating target's folder when missing.
// Throws WallpaperError (or PictureError for a picture that cannot be
// decoded); `target` is then unchanged.
void writeWallpaperFile(const std::filesystem::path& picture, const std::filesystem::path& target,
                        const PictureLoader& loader);

}  // namespace lantern
