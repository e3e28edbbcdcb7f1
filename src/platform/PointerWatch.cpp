#include "platform/PointerWatch.h"

#include <QGuiApplication>
#include <cstdlib>
#include <xcb/xcb.h>

namespace lantern::platform {

PointerWatch::PointerWatch(Callbacks callbacks, int intervalMs) : callbacks_(std::move(callbacks)) {
  timer_.setInterval(intervalMs);
  QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
}

void PointerWatch::setActive(bool on) {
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
  const unsigned buttons = r->mask & (XCB_BUTTON_MASK_1 | XCB_BUTTON_MASK_2 | XCB_BUTTON_MASK_3);
  std::free(r);
  if (!known_) {
    known_ = true;
    last_ = pos;
    buttons_ = buttons;
    return;
  }
  if (!(pos == last_) && callbacks_.moved) callbacks_.moved(pos);
  last_ = pos;
  const unsigned pressedNow = buttons & ~buttons_;
  buttons_ = buttons;
  if (!callbacks_.pressed) return;
  if (pressedNow & XCB_BUTTON_MASK_1) callbacks_.pressed(pos, 1);
  if (pressedNow & XCB_BUTTON_MASK_2) callbacks_.pressed(pos, 2);
  if (pressedNow & XCB_BUTTON_MASK_3) callbacks_.pressed(pos, 3);
}

}  // namespace lantern::platform
