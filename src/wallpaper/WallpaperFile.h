#pragma once
// The wallpaper file: one fixed BMP file in the saver's data folder, written
// from a picture item's own file. A .bmp file (any letter case) is copied
// byte for byte; any other picture is decoded at its own size and saved as a
// 24-bit BMP, its rows written as they are decoded, so memory never holds
// the whole picture. The new file is written beside the old one and renamed
// over it only when complete, so a failure or a crash midway leaves the old
// wallpaper as it was and no partial file behind.
//
// The BMP is the picture as decoded (rows a damaged file lacks are filled
// as the show fills them), so its size follows the picture's header, up to
// the loader's pixel cap. Before a row is written it must fit the disk
// budget of extracted files (the smaller of its cap and the free space less
// a margin): a header claiming more fails the conversion instead of filling
// the disk.
#include <filesystem>
#include <stdexcept>
#include <string>

#include "payload/Extract.h"
#include "show/PictureLoader.h"

namespace lantern {

class WallpaperError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr const char* kWallpaperFileName = "Screen Saver Wallpaper.bmp";

// dataFolder + "/Screen Saver Wallpaper.bmp".
[[nodiscard]] std::filesystem::path wallpaperFileIn(const std::filesystem::path& dataFolder);

// Writes `target` from `picture`, creating target's folder when missing.
// Throws WallpaperError (or PictureError for a picture that cannot be
// decoded); `target` is then unchanged.
void writeWallpaperFile(const std::filesystem::path& picture, const std::filesystem::path& target,
                        const PictureLoader& loader, const payload::ExtractBudget& budget = {});

}  // namespace lantern
