#pragma once
// F2 during the show: the picture item on the screen becomes the desktop's
// wallpaper and the show goes on. The item's own file (not the composed
// screen) is written as the wallpaper file, the choice is recorded under the
// desktop key of the settings store, and the desktop is asked to show it.
//
// Nothing here ends the show: failures go to the report (by default one line
// on stderr for each distinct failure, once per run), and the old wallpaper
// file stays when the new one cannot be written.
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <string_view>

#include "core/Bitmap32.h"
#include "settings/SettingsKey.h"
#include "settings/SettingsStore.h"
#include "show/PictureLoader.h"
#include "wallpaper/WallpaperFile.h"
#include "wallpaper/WallpaperSetter.h"

namespace lantern {

// The note shown on the primary view while the wallpaper is set; it stays
// until the next picture replaces the view's bitmap.
inline constexpr const char* kWallpaperMessage = "Setting this picture as wallpaper";
inline constexpr Point kWallpaperMessageAt{100, 200};
// Draws the note in the application's font, black on a white box, with its
// top-left corner at kWallpaperMessageAt; answers the rectangle it covered.
// Needs a QGuiApplication.
Rect drawWallpaperMessage(Bitmap32& bitmap);
// The note's text height in pixels: a fixed share of the screen's height, so
// that it reads the same on every screen (21 pixels at 768, 60 at 2160).
[[nodiscard]] int wallpaperMessagePixels(int screenHeight);

// Centred, unless the show's size mode is 1 (stretch to fit the screen).
[[nodiscard]] WallpaperLayout wallpaperLayoutFor(int stretch);

// Where the desktop's wallpaper choice is recorded, and its five text values
// in the order they are written.
using settings::kDesktopSettingsKey;
[[nodiscard]] settings::NamedValues desktopWallpaperValues(const std::filesystem::path& file,
                                                           WallpaperLayout layout);

// Writes each distinct line to stderr once.
class ReportOnce {
 public:
  void operator()(const std::string& line);

 private:
  std::set<std::string> seen_;
};

struct WallpaperServices {
  settings::SettingsStore& store;
  WallpaperSetter& setter;
  const PictureLoader& loader;
  std::filesystem::path dataFolder;               // payload::userDataFolder()
  std::function<void(const std::string&)> report;  // empty: a ReportOnce
};

class WallpaperCommand {
 public:
  explicit WallpaperCommand(WallpaperServices services);

  // The work of SetCurrentImageAsWallpaper once the picture item has been
  // extracted to `picture` (empty: the extraction failed): the wallpaper
  // file is written from it and SetWallpaper called with the layout of
  // `stretch`. Answers whether the desktop took it.
  bool setFromPicture(const std::filesystem::path& picture, int stretch);

  // SetWallpaper: records the five values and asks the desktop.
  bool setWallpaper(const std::filesystem::path& file, WallpaperLayout layout);

  [[nodiscard]] std::filesystem::path wallpaperFile() const { return wallpaperFileIn(s_.dataFolder); }

 private:
  WallpaperServices s_;
};

}  // namespace lantern
