/*
 * Paints the program icon at a requested size: a framed slide holding a sky, sun and hills. The
 * shapes use a 64 x 64 grid that is scaled to the size. programIcon collects one such rendering
 * per listed size into a QIcon.
 */
#include "app/panel/ProgramIcon.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRadialGradient>

namespace lantern::app {

QImage programIconImage(int size) {
  // A transparent, premultiplied ARGB canvas leaves the area outside the frame clear.
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  // At 16 pixels the scale is 0.25, so the 2.5-unit frame pen becomes 0.625 pixel.
  p.scale(size / 64.0, size / 64.0);  // drawn on a 64 x 64 grid

  // The slide's frame.
  const QRectF frame(4, 8, 56, 48);
  p.setPen(QPen(QColor(0x3a, 0x2a, 0x1c), 2.5));
  p.setBrush(QColor(0xf3, 0xe6, 0xc8));
  p.drawRoundedRect(frame, 5, 5);

  // The picture: sky, sun, hills.
  const QRectF picture = frame.adjusted(5, 5, -5, -5);
  QPainterPath clip;
  clip.addRoundedRect(picture, 2, 2);
  p.setClipPath(clip);
  QLinearGradient sky(picture.topLeft(), picture.bottomLeft());
  sky.setColorAt(0, QColor(0x2b, 0x5f, 0xb3));
  sky.setColorAt(1, QColor(0xf6, 0xb3, 0x5b));
  p.fillRect(picture, sky);
  QRadialGradient sun(QPointF(40, 26), 9);
  sun.setColorAt(0, QColor(0xff, 0xf6, 0xc0));
  sun.setColorAt(0.6, QColor(0xff, 0xd0, 0x40));
  sun.setColorAt(1, QColor(0xff, 0xa0, 0x20, 0));
  p.setPen(Qt::NoPen);
  p.setBrush(sun);
  p.drawEllipse(QPointF(40, 26), 9, 9);
  QPainterPath hills;
  hills.moveTo(picture.left(), 40);
  hills.cubicTo(20, 30, 30, 34, 38, 40);
  hills.cubicTo(44, 36, 50, 34, picture.right(), 38);
  // The hill line is closed along the picture's bottom edge so it fills down to the frame.
  hills.lineTo(picture.bottomRight());
  hills.lineTo(picture.bottomLeft());
  hills.closeSubpath();
  p.setBrush(QColor(0x2f, 0x6b, 0x3a));
  p.drawPath(hills);
  return image;
}

QIcon programIcon() {
  QIcon icon;
  // Each size gets its own pixmap drawn at that size, so QIcon need not scale a single image.
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
    icon.addPixmap(QPixmap::fromImage(programIconImage(size)));
  return icon;
}

}  // namespace lantern::app
