/*
 * Grabs the primary screen and copies its rows into the caller's bitmap from the top-left corner.
 */
#include "platform/CaptureDesktop.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <algorithm>

namespace lantern::platform {

bool CaptureDesktop(Bitmap32& into) {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen || into.isEmpty()) return false;
  // Converting to RGB32 gives 32-bit rows that are copied as Pixel values with no per-pixel work.
  const QImage img = screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
  if (img.isNull()) return false;
  // A 1920x1080 screen into a 1280x1024 picture copies 1280x1024.
  const int w = std::min(img.width(), into.width());
  const int h = std::min(img.height(), into.height());
  for (int y = 0; y < h; ++y)
    std::copy_n(reinterpret_cast<const Pixel*>(img.constScanLine(y)), w, into.scanline(y));
  return true;
}

}  // namespace lantern::platform
