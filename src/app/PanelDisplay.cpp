#include "app/PanelDisplay.h"

#include <QCoreApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QWindow>

#include "core/Trace.h"

namespace lantern::app {
namespace {

// A pointer move as the X server would have delivered it to the saver's
// window, sent through the application so that the input filter sees it.
void sendMove(QWidget& panel, Point global) {
  QWidget* top = panel.window();
  QWindow* window = top ? top->windowHandle() : nullptr;
  if (!window) return;
  const QPointF g(global.x, global.y);
  QMouseEvent e(QEvent::MouseMove, window->mapFromGlobal(g), g, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(window, &e);
}

}  // namespace

PanelDisplay::PanelDisplay(QWidget& panel, Surface& screen)
    : panel_(panel),
      screen_(screen),
      pointer_([this](Point p) { sendMove(panel_, p); }),
      raw_([this](const platform::RawInput& in) { rawInput(in); }) {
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

void PanelDisplay::setRawInputHandler(std::function<void(const platform::RawInput&)> handler,
                                      RawInputScope scope) {
  rawHandler_ = std::move(handler);
  scope_ = scope;
}

void PanelDisplay::show() {
  panel_.show();
  panel_.raise();
  pointer_.setActive(true);
  if (rawHandler_ && !raw_.setActive(true)) Trace("No raw input from the X server: keys over a movie go to its player");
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
  raw_.setActive(false);
  panel_.hide();
  if (framesShown_) {
    framesShown_ = false;
    const Rect r = place_.clippedTo(screen_.bitmap().size());
    screen_.copyToScreen(screen_.bitmap(), r, r);
  }
}

void PanelDisplay::rawInput(const platform::RawInput& in) {
  if (!rawHandler_ || !panel_.isVisible()) return;
  if (scope_ == RawInputScope::OverPanel && !panel_.rect().contains(panel_.mapFromGlobal(QCursor::pos()))) return;
  rawHandler_(in);
}

}  // namespace lantern::app
