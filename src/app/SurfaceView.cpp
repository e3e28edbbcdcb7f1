#include "app/SurfaceView.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>

namespace lantern::app {

SurfaceView::SurfaceView(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  surface_.setRepaintRequest([this](Rect r) { update(r.left, r.top, r.width(), r.height()); });
}

SurfaceView::~SurfaceView() { surface_.setRepaintRequest({}); }

void SurfaceView::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const Bitmap32& screen = surface_.screen();
  const QRect pictureRect(0, 0, screen.width(), screen.height());
  if (!screen.isEmpty()) {
    // Pixels are 0xAARRGGBB words: the layout of QImage::Format_RGB32.
    const QImage image(reinterpret_cast<const uchar*>(screen.bits()), screen.width(),
                       screen.height(), screen.pitch() * int(sizeof(Pixel)), QImage::Format_RGB32);
    const QRect r = event->rect() & pictureRect;
    if (!r.isEmpty()) painter.drawImage(r, image, r);
  }
  const QRegion outside = QRegion(event->rect()) - QRegion(pictureRect);
  for (const QRect& r : outside) painter.fillRect(r, Qt::black);
}

}  // namespace lantern::app
