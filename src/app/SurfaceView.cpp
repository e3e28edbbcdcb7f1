#include "app/SurfaceView.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>

#include <vector>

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
  surface_.setScreenMemory(shared_.get(), shared_.get());
  // The window's own pixels come from the shared picture; Qt's backing store
  // keeps out of it.
  setAttribute(Qt::WA_NativeWindow);
  setAttribute(Qt::WA_PaintOnScreen);
  const auto window = platform::X11WindowId(winId());
  if (!shared_->suits(window)) {
    setAttribute(Qt::WA_PaintOnScreen, false);
    surface_.setScreenMemory(nullptr);
    shared_.reset();
    return false;
  }
  shared_->showIn(devicePixelRatio() == 1 ? window : 0);
  return true;
}

QPaintEngine* SurfaceView::paintEngine() const {
  return testAttribute(Qt::WA_PaintOnScreen) ? nullptr : QWidget::paintEngine();
}

bool SurfaceView::paintShared(const QRegion& region) {
  // The window the screen is shown in (Qt may have made a new one); not
  // scaled, as the shared picture is put 1:1.
  const auto window = platform::X11WindowId(winId());
  shared_->showIn(devicePixelRatio() == 1 ? window : 0);
  const Size size = surface_.size();
  const QRect pictureRect(0, 0, size.width, size.height);
  std::vector<Rect> inside;
  for (const QRect& q : region) {
    const QRect in = q & pictureRect;
    if (!in.isEmpty()) inside.push_back(Rect{in.left(), in.top(), in.right() + 1, in.bottom() + 1});
  }
  // In turn with a transition that draws on the screen: a frame half drawn
  // is never sent.
  if (!inside.empty() && !surface_.showScreen(inside)) return false;
  for (const QRect& o : region - QRegion(pictureRect))
    shared_->fillBlack(window, Rect{o.left(), o.top(), o.right() + 1, o.bottom() + 1});
  shared_->flush();
  return true;
}

void SurfaceView::paintEvent(QPaintEvent* event) {
  if (testAttribute(Qt::WA_PaintOnScreen)) {
    if (!paintShared(event->region())) {
      // The screen picture could not get shared memory (a resize beyond what
      // the display would attach), or the window is scaled: back to painting
      // through Qt.
      shared_->showIn(0);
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
