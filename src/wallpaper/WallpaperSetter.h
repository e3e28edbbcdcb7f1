#pragma once
// What the desktop is asked to do with a wallpaper file. The program's setter
// speaks to the running desktop (platform/DesktopWallpaperSetter.h); tests
// record the calls.
#include <filesystem>
#include <string>

namespace lantern {

enum class WallpaperLayout { Centred, Stretched };

struct WallpaperSetResult {
  bool ok = false;
  std::string error;  // what went wrong, when !ok
};

class WallpaperSetter {
 public:
  virtual ~WallpaperSetter() = default;
  // Makes `file` (an absolute path) the desktop's wallpaper with the layout.
  // Returns within a few seconds whatever the desktop does.
  virtual WallpaperSetResult setWallpaper(const std::filesystem::path& file, WallpaperLayout layout) = 0;
};

}  // namespace lantern
