/*
 * Picks the way to set the wallpaper from the colon list of desktop names and the installed
 * programs, then builds the argument vectors of the programs that way runs; nothing here starts a
 * program. Xfce takes two rounds: the output of xfceListCall is handed to xfceCalls, which sets
 * every backdrop it finds. quotedLiteral and fileUri keep a file's path whole inside GVariant,
 * JavaScript and URI text.
 */
#include "wallpaper/DesktopCommands.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <regex>

namespace lantern {
namespace {

// The cast to unsigned char keeps bytes above 0x7F from reaching std::tolower as negative values;
// only ASCII letters change.
std::string lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return out;
}

// The desktops we know by the names they give in XDG_CURRENT_DESKTOP, with
// the way to set their wallpaper and the program that way needs.
struct KnownDesktop {
  std::string_view name;  // lower case
  WallpaperMethod method;
  std::string_view program;
};
// Order matters: chooseWallpaperMethod takes the first row whose name matches and whose program is
// installed, so "kde" uses plasma-apply-wallpaperimage when present and dbus-send otherwise.
constexpr KnownDesktop kKnownDesktops[] = {
    {"gnome", WallpaperMethod::Gnome, "gsettings"},
    {"gnome-classic", WallpaperMethod::Gnome, "gsettings"},
    {"gnome-flashback", WallpaperMethod::Gnome, "gsettings"},
    {"ubuntu", WallpaperMethod::Gnome, "gsettings"},
    {"budgie", WallpaperMethod::Gnome, "gsettings"},
    {"unity", WallpaperMethod::Gnome, "gsettings"},
    {"mate", WallpaperMethod::Mate, "gsettings"},
    {"x-cinnamon", WallpaperMethod::Cinnamon, "gsettings"},
    {"cinnamon", WallpaperMethod::Cinnamon, "gsettings"},
    {"xfce", WallpaperMethod::Xfce, "xfconf-query"},
    {"kde", WallpaperMethod::PlasmaApply, "plasma-apply-wallpaperimage"},
    {"kde", WallpaperMethod::PlasmaScript, "dbus-send"},
};

// picture-options is set before the file key; the dark-variant call, when asked for, comes last
// and is optional.
std::vector<ProgramCall> gsettingsCalls(std::string_view schema, std::string_view fileKey, const std::string& value,
                                        WallpaperLayout layout, bool darkToo) {
  const std::string s(schema);
  const std::string options = gvariantString(layout == WallpaperLayout::Stretched ? "stretched" : "centered");
  std::vector<ProgramCall> calls = {
      {{"gsettings", "set", s, "picture-options", options}},
      {{"gsettings", "set", s, std::string(fileKey), gvariantString(value)}},
  };
  // GNOME before 42 has no dark variant: its absence is no failure.
  if (darkToo) calls.push_back({{"gsettings", "set", s, "picture-uri-dark", gvariantString(value)}, true});
  return calls;
}

// `text` between quotes, the quote and the backslash escaped with a
// backslash, control characters written by `controlFormat` (one %02x/%04x).
std::string quotedLiteral(std::string_view text, char quote, const char* controlFormat) {
  std::string out(1, quote);
  for (unsigned char c : text) {
    if (c == static_cast<unsigned char>(quote) || c == '\\') {
      out += '\\';
      out += char(c);
    } else if (c < 0x20 || c == 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, controlFormat, c);
      out += buf;
    } else {
      out += char(c);
    }
  }
  return out + quote;
}

// A text as a JavaScript string literal.
std::string scriptString(std::string_view text) { return quotedLiteral(text, '"', "\\x%02x"); }

}  // namespace

// Names for messages; the return after the switch covers values outside the enumerators.
std::string_view methodName(WallpaperMethod m) {
  switch (m) {
    case WallpaperMethod::Gnome: return "GNOME";
    case WallpaperMethod::Mate: return "MATE";
    case WallpaperMethod::Cinnamon: return "Cinnamon";
    case WallpaperMethod::Xfce: return "Xfce";
    case WallpaperMethod::PlasmaApply: return "Plasma (plasma-apply-wallpaperimage)";
    case WallpaperMethod::PlasmaScript: return "Plasma (scripting call)";
    case WallpaperMethod::Feh: return "feh";
    case WallpaperMethod::RootWindow: return "the X11 root window";
    case WallpaperMethod::None: return "none";
  }
  return "none";
}

// Each name in list order is tried against every table row in table order, so "ubuntu:GNOME" with
// gsettings installed gives Gnome from "ubuntu". An empty list, or no match, falls through to the
// X11 checks.
WallpaperMethod chooseWallpaperMethod(const DesktopFacts& facts) {
  std::string_view list = facts.currentDesktop;
  while (!list.empty()) {
    const std::size_t colon = list.find(':');
    const std::string name = lower(list.substr(0, colon));
    // Without a colon, substr(0, npos) took the whole rest, and the list becomes empty to end the
    // loop; an empty element such as in "a::b" gives a name that matches no row.
    list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
    for (const KnownDesktop& d : kKnownDesktops)
      if (d.name == name && facts.hasProgram(d.program)) return d.method;
  }
  if (!facts.x11) return WallpaperMethod::None;
  if (facts.hasProgram("feh")) return WallpaperMethod::Feh;
  return WallpaperMethod::RootWindow;
}

std::vector<ProgramCall> wallpaperCalls(WallpaperMethod method, const std::filesystem::path& file,
                                        WallpaperLayout layout) {
  const bool stretched = layout == WallpaperLayout::Stretched;
  const std::string path = file.string();
  switch (method) {
    case WallpaperMethod::Gnome:
      return gsettingsCalls("org.gnome.desktop.background", "picture-uri", fileUri(file), layout, true);
    case WallpaperMethod::Mate:
      return gsettingsCalls("org.mate.background", "picture-filename", path, layout, false);
    case WallpaperMethod::Cinnamon:
      return gsettingsCalls("org.cinnamon.desktop.background", "picture-uri", fileUri(file), layout, false);
    case WallpaperMethod::PlasmaApply: return {{{"plasma-apply-wallpaperimage", path}}};
    case WallpaperMethod::PlasmaScript: {
      // FillMode 6 centres the picture, 0 stretches it.
      const std::string script =
          "var all = desktops();"
          "for (var i = 0; i < all.length; i++) {"
          " var d = all[i]; d.wallpaperPlugin = \"org.kde.image\";"
          " d.currentConfigGroup = [\"Wallpaper\", \"org.kde.image\", \"General\"];"
          " d.writeConfig(\"Image\", " + scriptString(fileUri(file)) + ");"
          " d.writeConfig(\"FillMode\", " + std::string(stretched ? "0" : "6") + "); }";
      // The whole script travels as one "string:" argument to the shell's evaluateScript method.
      return {{{"dbus-send", "--session", "--type=method_call", "--dest=org.kde.plasmashell", "/PlasmaShell",
                "org.kde.PlasmaShell.evaluateScript", "string:" + script}}};
    }
    case WallpaperMethod::Feh: return {{{"feh", stretched ? "--bg-scale" : "--bg-center", path}}};
    case WallpaperMethod::Xfce:
    case WallpaperMethod::RootWindow:
    case WallpaperMethod::None: break;
  }
  return {};
}

// Lists every property of the xfce4-desktop channel, one per line; that output is what xfceCalls
// reads.
ProgramCall xfceListCall() { return {{"xfconf-query", "-c", "xfce4-desktop", "-l"}}; }

std::vector<ProgramCall> xfceCalls(std::string_view propertyList, const std::filesystem::path& file,
                                   WallpaperLayout layout) {
  // Anchored at both ends, and each of the screen, monitor and workspace parts needs at least one
  // character other than a slash.
  static const std::regex lastImage("^/backdrop/screen[^/]+/monitor[^/]+/workspace[^/]+/last-image$");
  const std::string style = layout == WallpaperLayout::Stretched ? "3" : "1";
  std::vector<ProgramCall> calls;
  std::size_t start = 0;
  // Splits on '\n'; a last line without a newline is still read, and empty lines never match.
  while (start < propertyList.size()) {
    std::size_t end = propertyList.find('\n', start);
    if (end == std::string_view::npos) end = propertyList.size();
    std::string property(propertyList.substr(start, end - start));
    start = end + 1;
    while (!property.empty() && (property.back() == '\r' || property.back() == ' ')) property.pop_back();
    if (!std::regex_match(property, lastImage)) continue;
    // Example: /backdrop/screen0/monitorHDMI-1/workspace0/last-image gives
    // /backdrop/screen0/monitorHDMI-1/workspace0, where image-style is set.
    const std::string folder = property.substr(0, property.rfind('/'));
    calls.push_back({{"xfconf-query", "-c", "xfce4-desktop", "-p", property, "-s", file.string()}});
    // -n with -t int lets xfconf-query create image-style where it does not yet exist.
    calls.push_back({{"xfconf-query", "-c", "xfce4-desktop", "-p", folder + "/image-style", "-n", "-t", "int", "-s", style}});
  }
  return calls;
}

std::string gvariantString(std::string_view text) { return quotedLiteral(text, '\'', "\\u%04x"); }

std::string fileUri(const std::filesystem::path& file) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out = "file://";
  for (unsigned char c : file.string()) {
    const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (alnum || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
      out += char(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

}  // namespace lantern
