/*
 * Reads the pointer's root-window position over the application's XCB connection on every tick and
 * calls `moved` when it differs from the last reading. Without an X11 connection or a query reply,
 * a tick does nothing.
 */
#include "platform/PointerWatch.h"

#include <QGuiApplication>
#include <cstdlib>
#include <xcb/xcb.h>

namespace lantern::platform {

PointerWatch::PointerWatch(std::function<void(Point global)> moved, int intervalMs) : moved_(std::move(moved)) {
  timer_.setInterval(intervalMs);
  QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
}

void PointerWatch::setActive(bool on) {
  // Forgets the last reading, so the first poll after switching on only records a position instead
  // of reporting a move made while off.
  known_ = false;
  if (on)
    timer_.start();
  else
    timer_.stop();
}

void PointerWatch::poll() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  xcb_connection_t* c = x11 ? x11->connection() : nullptr;
  if (!c) return;
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  xcb_query_pointer_reply_t* r = xcb_query_pointer_reply(c, xcb_query_pointer(c, screen->root), nullptr);
  if (!r) return;
  const Point pos{r->root_x, r->root_y};
  std::free(r);
  if (known_ && !(pos == last_) && moved_) moved_(pos);
  known_ = true;
  last_ = pos;
}

}  // namespace lantern::platform
