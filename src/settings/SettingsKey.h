#pragma once
// The key under which a saver's settings are stored: the product's folder
// followed by the saver's title.
#include <string>
#include <string_view>

namespace lantern::settings {

inline constexpr std::string_view kProductKey = "\\Software\\Tarnwickel";

// Where the wallpaper command records the desktop's wallpaper values.
inline constexpr std::string_view kDesktopSettingsKey = "Control Panel\\Desktop";

// "\Software\Tarnwickel\<title>"; an empty title names the product key itself.
[[nodiscard]] inline std::string settingsKeyFor(std::string_view title) {
  std::string key(kProductKey);
  if (!title.empty()) {
    key += '\\';
    key += title;
  }
  return key;
}

}  // namespace lantern::settings
