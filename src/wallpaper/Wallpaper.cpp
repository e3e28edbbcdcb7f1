/*
 * Carries out the set-as-wallpaper command: setFromPicture writes the extracted picture as the
 * wallpaper file and hands it to setWallpaper, which records the values in the settings store and
 * then asks the desktop's setter. Every failure goes to the report callback, by default a
 * ReportOnce that prints each distinct line once. The on-screen note is drawn straight into the
 * view's bitmap through Qt.
 */
#include "wallpaper/Wallpaper.h"

#include <algorithm>
#include <iostream>
#include <system_error>

#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

namespace lantern {
namespace {

}  // namespace

Rect drawWallpaperMessage(Bitmap32& bitmap) {
  if (bitmap.isEmpty()) return {};
  // The QImage wraps the bitmap's own pixels without copying, so painting changes the bitmap;
  // pitch counts pixels, hence the factor 4 for bytes per line.
  QImage canvas(reinterpret_cast<uchar*>(bitmap.bits()), bitmap.width(), bitmap.height(),
                qsizetype(bitmap.pitch()) * 4, QImage::Format_ARGB32_Premultiplied);
  QFont font = QGuiApplication::font();
  font.setPixelSize(wallpaperMessagePixels(bitmap.height()));
  const QString text = QString::fromUtf8(kWallpaperMessage);
  const QFontMetrics metrics(font);
  const QRect at(kWallpaperMessageAt.x, kWallpaperMessageAt.y, metrics.horizontalAdvance(text), metrics.height());
  QPainter p(&canvas);
  p.setFont(font);
  p.fillRect(at, Qt::white);
  p.setPen(Qt::black);
  p.drawText(at, Qt::AlignLeft | Qt::AlignTop, text);
  p.end();
  // Clipped to the bitmap, so a note running past its edge never yields a rectangle outside it.
  return Rect::fromXYWH(at.x(), at.y(), at.width(), at.height()).intersected(bitmap.rect());
}

// 768 / 36 = 21 and 2160 / 36 = 60; screens under 468 pixels high get the floor of 13.
int wallpaperMessagePixels(int screenHeight) { return std::max(13, screenHeight / 36); }

WallpaperLayout wallpaperLayoutFor(int stretch) {
  return stretch == 1 ? WallpaperLayout::Stretched : WallpaperLayout::Centred;
}

settings::NamedValues desktopWallpaperValues(const std::filesystem::path& file, WallpaperLayout layout) {
  const bool stretched = layout == WallpaperLayout::Stretched;
  return {
      {"Wallpaper", file.string()},
      {"TileWallpaper", std::string("0")},
      {"WallpaperStyle", std::string(stretched ? "2" : "0")},
      {"WallpaperOriginX", std::string("0")},
      {"WallpaperOriginY", std::string("0")},
  };
}

void ReportOnce::operator()(const std::string& line) {
  // insert reports true only the first time a line is seen, so a repeated failure prints once per
  // ReportOnce.
  if (seen_.insert(line).second) std::cerr << "lanternslide: " << line << std::endl;
}

WallpaperCommand::WallpaperCommand(WallpaperServices services) : s_(std::move(services)) {
  // With an empty report replaced here, later code calls s_.report without checking it.
  if (!s_.report) s_.report = ReportOnce();
}

bool WallpaperCommand::setFromPicture(const std::filesystem::path& picture, int stretch) {
  if (picture.empty()) {
    s_.report("wallpaper not set: the picture could not be extracted");
    return false;
  }
  const std::filesystem::path target = wallpaperFile();
  try {
    writeWallpaperFile(picture, target, s_.loader);
  } catch (const std::exception& e) {
    s_.report(std::string("wallpaper not set: ") + e.what());
    return false;
  }
  return setWallpaper(target, wallpaperLayoutFor(stretch));
}

bool WallpaperCommand::setWallpaper(const std::filesystem::path& file, WallpaperLayout layout) {
  const settings::StoreWriteResult recorded = s_.store.writeKey(kDesktopSettingsKey, desktopWallpaperValues(file, layout));
  // A failed record is reported but does not stop the desktop call; only the desktop's answer is
  // returned.
  if (!recorded.ok) s_.report("wallpaper choice not recorded: " + recorded.error);
  const WallpaperSetResult set = s_.setter.setWallpaper(file, layout);
  if (!set.ok) s_.report("the desktop did not take the wallpaper: " + set.error);
  return set.ok;
}

}  // namespace lantern
