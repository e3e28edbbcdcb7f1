#include "app/PanelDisplay.h"

namespace lantern::app {

PanelDisplay::PanelDisplay(QWidget& panel, const Surface& screen) : panel_(panel), screen_(screen) {
  panel_.setAttribute(Qt::WA_NativeWindow);
  // Moves over the movie still reach the saver's input filter.
  panel_.setMouseTracking(true);
}

media::NativeWindow PanelDisplay::window() { return media::NativeWindow(panel_.winId()); }

void PanelDisplay::place(const Rect& r) { panel_.setGeometry(r.left, r.top, r.width(), r.height()); }

void PanelDisplay::show() {
  panel_.show();
  panel_.raise();
}

void PanelDisplay::hide() { panel_.hide(); }

}  // namespace lantern::app
