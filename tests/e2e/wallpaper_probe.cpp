// Drives the program's wallpaper setter for the real-desktop tests.
//   wallpaper_probe set METHOD FILE centred|stretched
//       METHOD: auto (as the session says), gnome, mate, cinnamon, xfce,
//       plasma-apply, plasma-script, feh, root
//       prints "ok" or the failure; exit status 0 or 1
//   wallpaper_probe pixmap-exists ID   exit status 0 when the pixmap exists
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include <QGuiApplication>
#include <xcb/xcb.h>

#include "platform/DesktopWallpaperSetter.h"

using namespace lantern;

namespace {

int usage() {
  std::fprintf(stderr, "usage: wallpaper_probe set METHOD FILE centred|stretched | pixmap-exists ID\n");
  return 2;
}

int pixmapExists(const char* id) {
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c)) return 2;
  const auto pixmap = xcb_drawable_t(std::strtoul(id, nullptr, 0));
  xcb_generic_error_t* error = nullptr;
  xcb_get_geometry_reply_t* r = xcb_get_geometry_reply(c, xcb_get_geometry(c, pixmap), &error);
  const bool exists = r != nullptr;
  std::free(r);
  std::free(error);
  xcb_disconnect(c);
  return exists ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "pixmap-exists") == 0) return pixmapExists(argv[2]);
  if (argc != 5 || std::strcmp(argv[1], "set") != 0) return usage();
  const std::map<std::string, WallpaperMethod> methods = {
      {"gnome", WallpaperMethod::Gnome},           {"mate", WallpaperMethod::Mate},
      {"cinnamon", WallpaperMethod::Cinnamon},     {"xfce", WallpaperMethod::Xfce},
      {"plasma-apply", WallpaperMethod::PlasmaApply}, {"plasma-script", WallpaperMethod::PlasmaScript},
      {"feh", WallpaperMethod::Feh},
      {"root", WallpaperMethod::RootWindow},
  };
  const std::string method = argv[2];
  const WallpaperLayout layout = std::strcmp(argv[4], "stretched") == 0 ? WallpaperLayout::Stretched : WallpaperLayout::Centred;
  // The root window painter asks the application for the monitors.
  std::unique_ptr<QGuiApplication> app;
  if (std::getenv("DISPLAY")) app = std::make_unique<QGuiApplication>(argc, argv);

  platform::DesktopWallpaperSetter setter;
  WallpaperSetResult r;
  if (method == "auto") {
    r = setter.setWallpaper(argv[3], layout);
  } else if (auto it = methods.find(method); it != methods.end()) {
    r = setter.setWallpaper(it->second, argv[3], layout);
  } else {
    return usage();
  }
  std::printf("%s\n", r.ok ? "ok" : r.error.c_str());
  return r.ok ? 0 : 1;
}
