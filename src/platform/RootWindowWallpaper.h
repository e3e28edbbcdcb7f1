#pragma once
// The wallpaper of an X11 session without a desktop program: the picture is
// painted into a pixmap that becomes the root window's background, and the
// pixmap is published in _XROOTPMAP_ID and ESETROOT_PMAP_ID, where
// terminals and compositors look for the wallpaper. The pixmap outlives
// this process (its resources are retained); the previous one published the
// same way is freed first.
#include <filesystem>
#include <string>
#include <vector>

#include <QImage>
#include <QRect>

#include "wallpaper/WallpaperSetter.h"

namespace lantern::platform {

// The root window's picture: on each monitor the picture centred at its own
// size (cropped when larger) or stretched to the monitor, black elsewhere.
[[nodiscard]] QImage composeRootPicture(const QImage& picture, QSize root, const std::vector<QRect>& monitors,
                                        WallpaperLayout layout);

// Paints `file` on the root window of `display` (empty: $DISPLAY). The
// monitors are in root window pixels; none means the whole root.
WallpaperSetResult paintRootWindow(const std::filesystem::path& file, WallpaperLayout layout,
                                   const std::vector<QRect>& monitors, const std::string& display = {});

}  // namespace lantern::platform
