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

bool SurfaceView::shareScreenWithDisplay() {
  if (shared_) return true;
  shared_ = platform::X11SharedPixels::open();
  if (!shared_) return false;
  surface_.setScreenMemory(shared_.get());
  // The window's own pixels come from the shared picture; Qt's backing store
  // keeps out of it.
  setAttribute(Qt::WA_NativeWindow);
  setAttribute(Qt::WA_PaintOnScreen);
  if (!shared_->suits(platform::X11WindowId(winId()))) {
    setAttribute(Qt::WA_PaintOnScreen, false);
    surface_.setScreenMemory(nullptr);
    shared_.reset();
    return false;
  }
  return true;
}

bool SurfaceView::drawsFromSharedScreen() const {
  return shared_ && surface_.screen().holdsMemoryOf(shared_.get()) && devicePixelRatio() == 1;
}

QPaintEngine* SurfaceView::paintEngine() const {
  return testAttribute(Qt::WA_PaintOnScreen) ? nullptr : QWidget::paintEngine();
}

void SurfaceView::paintShared(const QRegion& region) {
  const auto window = platform::X11WindowId(winId());
  const Bitmap32& screen = surface_.screen();
  const QRect pictureRect(0, 0, screen.width(), screen.height());
  for (const QRect& q : region) {
    const QRect inside = q & pictureRect;
    if (!inside.isEmpty())
      shared_->put(window, screen, Rect{inside.left(), inside.top(), inside.right() + 1, inside.bottom() + 1});
    for (const QRect& o : QRegion(q) - QRegion(pictureRect))
      shared_->fillBlack(window, Rect{o.left(), o.top(), o.right() + 1, o.bottom() + 1});
  }
  shared_->flush();
}

void SurfaceView::paintEvent(QPaintEvent* event) {
  if (testAttribute(Qt::WA_PaintOnScreen)) {
    if (drawsFromSharedScreen()) {
      paintShared(event->region());
    } else {
      // The screen picture could not get shared memory (a resize beyond what
      // the display would attach): back to painting through Qt.
      setAttribute(Qt::WA_PaintOnScreen, false);
      update();
    }
    return;
  }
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
