#include "app/PanelDisplay.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWindow>

namespace lantern::app {
namespace {

// An input event as the X server would have delivered it to the saver's
// window, sent through the application so that the input filter sees it.
void sendMouse(QWidget& panel, QEvent::Type type, Point global, Qt::MouseButton button) {
  QWidget* top = panel.window();
  QWindow* window = top ? top->windowHandle() : nullptr;
  if (!window) return;
  const QPointF g(global.x, global.y);
  QMouseEvent e(type, window->mapFromGlobal(g), g, button,
                type == QEvent::MouseMove ? Qt::NoButton : button, Qt::NoModifier);
  QCoreApplication::sendEvent(window, &e);
}

Qt::MouseButton buttonOf(int x11Button) {
  switch (x11Button) {
    case 1: return Qt::LeftButton;
    case 2: return Qt::MiddleButton;
    default: return Qt::RightButton;
  }
}

}  // namespace

PanelDisplay::PanelDisplay(QWidget& panel, Surface& screen)
    : panel_(panel),
      screen_(screen),
      pointer_({[this](Point p) { sendMouse(panel_, QEvent::MouseMove, p, Qt::NoButton); },
                [this](Point p, int button) { sendMouse(panel_, QEvent::MouseButtonPress, p, buttonOf(button)); }}) {
  panel_.setAttribute(Qt::WA_NativeWindow);
  // Moves over the panel itself (around a smaller movie) reach the filter
  // the usual way.
  panel_.setMouseTracking(true);
}

media::NativeWindow PanelDisplay::window() { return media::NativeWindow(panel_.winId()); }

void PanelDisplay::place(const Rect& r) {
  place_ = r;
  panel_.setGeometry(r.left, r.top, r.width(), r.height());
}

void PanelDisplay::show() {
  panel_.show();
  panel_.raise();
  pointer_.setActive(true);
}

void PanelDisplay::showFrames() {
  framesShown_ = true;
  screen_.fillScreen(place_, 0xFF000000);
}

void PanelDisplay::showFrame(const Bitmap32& pixels, const Rect& frame) {
  if (!framesShown_) return;
  // Only the panel's place, whatever the frame's rectangle says.
  const Rect at = frame.translated(place_.left, place_.top);
  const Rect dst = at.intersected(place_);
  const Rect src = dst.translated(-at.left, -at.top);
  screen_.copyToScreen(pixels, src, dst);
}

void PanelDisplay::hide() {
  pointer_.setActive(false);
  panel_.hide();
  if (framesShown_) {
    framesShown_ = false;
    const Rect r = place_.clippedTo(screen_.bitmap().size());
    screen_.copyToScreen(screen_.bitmap(), r, r);
  }
}

}  // namespace lantern::app
