/*
 * Reports resizes and destruction of a foreign X11 window through Qt's native event filter.
 * watch() selects StructureNotify on the window over Qt's own xcb connection, reads its starting
 * size, and installs the filter. nativeEventFilter then compares each ConfigureNotify size with
 * the stored one and calls resized only on a change. On DestroyNotify it sets a flag that ends all
 * later handling and calls gone. The destructor removes the filter.
 */
#include "platform/X11HostWindow.h"

#include <cstdlib>
#include <memory>

#include <QCoreApplication>
#include <QGuiApplication>
#include <xcb/xcb.h>

#include "platform/XcbConnection.h"

namespace lantern::platform {
// Null without a QGuiApplication, or when Qt's platform is not xcb.
xcb_connection_t* qtXcbConnection() {
  auto* app = qGuiApp;
  if (!app) return nullptr;
  auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
  return x11 ? x11->connection() : nullptr;
}


bool runningOnX11() { return qtXcbConnection() != nullptr; }

std::optional<Size> x11WindowSize(X11WindowId id) {
  xcb_connection_t* c = qtXcbConnection();
  if (!c) return std::nullopt;
  xcb_generic_error_t* error = nullptr;
  std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> reply(
      xcb_get_geometry_reply(c, xcb_get_geometry(c, id), &error), &std::free);
  // Freed whether set or not; a window that does not exist gives a null reply and so nullopt.
  std::free(error);
  if (!reply) return std::nullopt;
  return Size{reply->width, reply->height};
}

std::unique_ptr<X11HostWindow> X11HostWindow::watch(X11WindowId id, Callbacks callbacks) {
  xcb_connection_t* c = qtXcbConnection();
  if (!c) return nullptr;
  // Select first, then read the size: a resize in between is then reported
  // by an event, and a window destroyed before the select fails the request.
  const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
  xcb_generic_error_t* error =
      xcb_request_check(c, xcb_change_window_attributes_checked(c, id, XCB_CW_EVENT_MASK, &mask));
  if (error) {
    std::free(error);
    return nullptr;
  }
  const auto size = x11WindowSize(id);
  if (!size) return nullptr;
  std::unique_ptr<X11HostWindow> host(new X11HostWindow(id, *size, std::move(callbacks)));
  QCoreApplication::instance()->installNativeEventFilter(host.get());
  return host;
}

X11HostWindow::X11HostWindow(X11WindowId id, Size size, Callbacks callbacks)
    : id_(id), size_(size), callbacks_(std::move(callbacks)) {}

X11HostWindow::~X11HostWindow() {
  if (auto* app = QCoreApplication::instance()) app->removeNativeEventFilter(this);
}

bool X11HostWindow::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  if (gone_ || eventType != "xcb_generic_event_t") return false;
  auto* event = static_cast<xcb_generic_event_t*>(message);
  // The high bit marks events sent by another client with SendEvent; masking it lets those count
  // too.
  switch (event->response_type & 0x7F) {
    case XCB_CONFIGURE_NOTIFY: {
      auto* e = reinterpret_cast<xcb_configure_notify_event_t*>(event);
      if (e->window != id_) break;
      const Size s{e->width, e->height};
      // A move without a size change also sends ConfigureNotify; equal sizes are dropped here.
      if (s == size_) break;
      size_ = s;
      if (callbacks_.resized) callbacks_.resized(s);
      break;
    }
    case XCB_DESTROY_NOTIFY: {
      auto* e = reinterpret_cast<xcb_destroy_notify_event_t*>(event);
      if (e->window != id_) break;
      // From here on the filter ignores every event, so gone fires only once.
      gone_ = true;
      if (callbacks_.gone) callbacks_.gone();
      break;
    }
    default:
      break;
  }
  return false;  // Qt sees every event as usual
}

}  // namespace lantern::platform
