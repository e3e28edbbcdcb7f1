/*
 * Draws the two built-in preview pictures with QPainter and turns each into a Bitmap32.
 * bitmapFromImage copies an image's pixels row by row, and builtInPreviewPictures pairs the dusk
 * lake (first) with the meadow (second).
 */
#include "app/panel/PreviewPictures.h"

#include <cstring>

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace lantern::app {
namespace {

constexpr int W = kPreviewPictureSize.width;
constexpr int H = kPreviewPictureSize.height;

// Closes a mountain outline into a fillable shape. It runs from bottom under the first point,
// through the points, down to bottom under the last point.
QPainterPath ridge(std::initializer_list<QPointF> points, double bottom) {
  QPainterPath path;
  auto it = points.begin();
  path.moveTo(it->x(), bottom);
  for (; it != points.end(); ++it) path.lineTo(*it);
  path.lineTo(std::prev(points.end())->x(), bottom);
  path.closeSubpath();
  return path;
}

QImage duskLake() {
  QImage image(W, H, QImage::Format_RGB32);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  const double horizon = 58;

  QLinearGradient sky(0, 0, 0, horizon);
  sky.setColorAt(0, QColor(0x1d, 0x24, 0x5a));
  sky.setColorAt(0.55, QColor(0xa8, 0x4a, 0x6e));
  sky.setColorAt(1, QColor(0xff, 0xa9, 0x4d));
  p.fillRect(QRectF(0, 0, W, horizon), sky);

  // The glow is centred 8 pixels above the horizon and fades to fully transparent at its 26-pixel
  // rim, so it blends into the sky.
  QRadialGradient glow(QPointF(78, horizon - 8), 26);
  glow.setColorAt(0, QColor(0xff, 0xf1, 0xb8));
  glow.setColorAt(0.3, QColor(0xff, 0xd2, 0x6a, 200));
  glow.setColorAt(1, QColor(0xff, 0xa0, 0x40, 0));
  p.setBrush(glow);
  p.drawEllipse(QPointF(78, horizon - 8), 26, 26);

  p.setBrush(QColor(0x5b, 0x3b, 0x6e));
  // The paler, taller ridge is drawn first, so the darker, lower one covers its foot.
  p.drawPath(ridge({{0, 40}, {14, 30}, {26, 36}, {42, 22}, {56, 34}, {66, 30}, {80, 42},
                    {96, 28}, {108, 34}, {W, 30}},
                   horizon));
  p.setBrush(QColor(0x2e, 0x22, 0x44));
  p.drawPath(ridge({{0, 50}, {18, 44}, {34, 50}, {50, 42}, {70, 52}, {88, 46}, {104, 51},
                    {W, 47}},
                   horizon));

  // The lake mirrors the sky, darker, with the sun's path on the water.
  QLinearGradient water(0, horizon, 0, H);
  water.setColorAt(0, QColor(0xc9, 0x7a, 0x5a));
  water.setColorAt(0.35, QColor(0x6a, 0x3c, 0x62));
  water.setColorAt(1, QColor(0x14, 0x1a, 0x3c));
  p.fillRect(QRectF(0, horizon, W, H - horizon), water);
  // Nine reflection streaks, 4 pixels apart from y 61, shrink and fade downwards. For example, i =
  // 8 gives y 93, half-width 4.4 and alpha 42, which still fits the 95-pixel height.
  for (int i = 0; i < 9; ++i) {
    const double y = horizon + 3 + i * 4;
    const double half = 14 - i * 1.2;
    p.setBrush(QColor(0xff, 0xdc, 0x8a, 170 - i * 16));
    p.drawRoundedRect(QRectF(78 - half, y, 2 * half, 1.4), 0.7, 0.7);
  }
  return image;
}

QImage meadow() {
  QImage image(W, H, QImage::Format_RGB32);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);

  QLinearGradient sky(0, 0, 0, 60);
  sky.setColorAt(0, QColor(0x2f, 0x7f, 0xd8));
  sky.setColorAt(1, QColor(0xb8, 0xe0, 0xfa));
  // The sky gradient stops at y 60 but fills the whole picture, so the area below 60 gets the last
  // colour before the hills cover it.
  p.fillRect(QRectF(0, 0, W, H), sky);

  p.setBrush(QColor(255, 255, 255, 230));
  // Each cloud is three overlapping ellipses.
  for (const QRectF& puff : {QRectF(10, 12, 22, 10), QRectF(20, 7, 18, 13), QRectF(30, 12, 20, 9),
                             QRectF(70, 22, 18, 8), QRectF(80, 17, 16, 11), QRectF(90, 22, 16, 7)})
    p.drawEllipse(puff);

  // A hill: its ridge (a path from the left edge to the right one) closed
  // along the bottom, filled from a lighter top to a darker foot.
  const auto hill = [&](QPainterPath ridge, qreal top, QColor light, QColor dark) {
    ridge.lineTo(W, H);
    ridge.lineTo(0, H);
    ridge.closeSubpath();
    QLinearGradient green(0, top, 0, H);
    green.setColorAt(0, light);
    green.setColorAt(1, dark);
    p.setBrush(green);
    p.drawPath(ridge);
  };
  QPainterPath far;
  far.moveTo(0, 62);
  far.cubicTo(30, 44, 60, 50, 80, 56);
  far.cubicTo(95, 52, 110, 50, W, 54);
  hill(far, 45, QColor(0x7c, 0xb3, 0x4a), QColor(0x4a, 0x86, 0x2c));
  QPainterPath near;
  near.moveTo(0, 78);
  near.cubicTo(40, 64, 80, 72, W, 70);
  hill(near, 64, QColor(0x5c, 0xa0, 0x38), QColor(0x2c, 0x62, 0x1c));

  // A tree on the far hill.
  p.setBrush(QColor(0x5a, 0x3d, 0x24));
  p.drawRect(QRectF(85.5, 46, 3, 12));
  p.setBrush(QColor(0x2f, 0x6e, 0x2a));
  p.drawEllipse(QPointF(87, 42), 9, 8);
  p.setBrush(QColor(0x3f, 0x88, 0x34));
  p.drawEllipse(QPointF(85, 40), 5, 4.5);

  // Flowers in the near grass.
  const QColor colours[] = {QColor(0xff, 0xe0, 0x4a), QColor(0xff, 0xff, 0xff),
                            QColor(0xf0, 0x6a, 0x8a)};
  for (int i = 0; i < 18; ++i) {
    // The products modulo 111 and 15 scatter the flowers over x 4..114 and y 78..92. For example,
    // i = 3 gives x 4 + 30 = 34 and y 78 + 12 = 90, in yellow (3 % 3 = 0).
    const double x = 4 + (i * 47) % 111;
    const double y = 78 + (i * 29) % 15;
    p.setBrush(colours[i % 3]);
    p.drawEllipse(QPointF(x, y), 1.3, 1.3);
  }
  return image;
}

}  // namespace

Bitmap32 bitmapFromImage(const QImage& image) {
  // Converting first gives every source the same 32-bit layout with opaque alpha.
  const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  Bitmap32 bitmap(rgb.width(), rgb.height());
  // Both hold 0xAARRGGBB words; Format_RGB32 has alpha 0xFF.
  for (int y = 0; y < rgb.height(); ++y)
    std::memcpy(bitmap.scanline(y), rgb.constScanLine(y), std::size_t(rgb.width()) * sizeof(Pixel));
  return bitmap;
}

PreviewPictures builtInPreviewPictures() {
  return {bitmapFromImage(duskLake()), bitmapFromImage(meadow())};
}

}  // namespace lantern::app
