#pragma once
// How the running desktop is told about a new wallpaper: which way fits the
// session (from XDG_CURRENT_DESKTOP and the programs installed), and the
// program calls that way takes. Decisions only; DesktopWallpaperSetter runs
// them.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "wallpaper/WallpaperSetter.h"

namespace lantern {

enum class WallpaperMethod {
  Gnome,         // GNOME, Ubuntu, Budgie, Unity: gsettings org.gnome.desktop.background
  Mate,          // gsettings org.mate.background
  Cinnamon,      // gsettings org.cinnamon.desktop.background
  Xfce,          // xfconf-query on every backdrop of xfce4-desktop
  PlasmaApply,   // plasma-apply-wallpaperimage
  PlasmaScript,  // the shell's scripting call through dbus-send
  Feh,           // any other X11 session, with feh installed (xwallpaper reads no BMP)
  RootWindow,    // ... painted by ourselves
  None,          // no X11 display and no known desktop
};

[[nodiscard]] std::string_view methodName(WallpaperMethod m);

struct DesktopFacts {
  std::string currentDesktop;                          // XDG_CURRENT_DESKTOP, a colon list
  std::function<bool(std::string_view)> hasProgram;   // is this program installed?
  bool x11 = false;                                    // an X11 display is there ($DISPLAY)
};

// The first desktop of the list that we know and whose program is
// installed; else, on X11, feh or our own root window painter.
[[nodiscard]] WallpaperMethod chooseWallpaperMethod(const DesktopFacts& facts);

struct ProgramCall {
  std::vector<std::string> argv;
  bool optional = false;  // a failure does not count (a key older desktops lack)
  friend bool operator==(const ProgramCall&, const ProgramCall&) = default;
};

// The calls of every method except Xfce (which asks first, below) and
// RootWindow (no program): in order.
[[nodiscard]] std::vector<ProgramCall> wallpaperCalls(WallpaperMethod method, const std::filesystem::path& file,
                                                      WallpaperLayout layout);

// Xfce: the call that lists the desktop's properties, and the calls that set
// every listed /backdrop/screen*/monitor*/workspace*/last-image and the
// image-style beside it (1 centred, 3 stretched).
[[nodiscard]] ProgramCall xfceListCall();
[[nodiscard]] std::vector<ProgramCall> xfceCalls(std::string_view propertyList, const std::filesystem::path& file,
                                                 WallpaperLayout layout);

// A text as a GVariant string literal, for gsettings: 'it\'s'.
[[nodiscard]] std::string gvariantString(std::string_view text);
// file:///path with every byte that needs it percent-encoded.
[[nodiscard]] std::string fileUri(const std::filesystem::path& file);

}  // namespace lantern
