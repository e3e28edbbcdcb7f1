#pragma once
// The program's wallpaper setter: tells the running desktop, the way
// chooseWallpaperMethod picks for this session. Every program it starts runs
// without a shell, and all of them together within a few seconds: a desktop
// that does not answer is given up, never waited for.
#include <chrono>

#include "wallpaper/DesktopCommands.h"
#include "wallpaper/WallpaperSetter.h"

namespace lantern::platform {

// The session as the environment describes it; programs are looked up in $PATH.
[[nodiscard]] DesktopFacts desktopFactsFromEnvironment();

class DesktopWallpaperSetter final : public WallpaperSetter {
 public:
  explicit DesktopWallpaperSetter(std::chrono::milliseconds timeLimit = std::chrono::seconds(5))
      : timeLimit_(timeLimit) {}

  WallpaperSetResult setWallpaper(const std::filesystem::path& file, WallpaperLayout layout) override;
  // The same with a given method (tests of one desktop's way).
  WallpaperSetResult setWallpaper(WallpaperMethod method, const std::filesystem::path& file, WallpaperLayout layout);

 private:
  std::chrono::milliseconds timeLimit_;
};

}  // namespace lantern::platform
