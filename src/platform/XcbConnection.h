#pragma once
// Qt's own connection to the X server, for the few requests Qt does not make.
#include <xcb/xcb.h>

namespace lantern::platform {

// Null when the application does not run on the X11 (xcb) platform.
[[nodiscard]] xcb_connection_t* qtXcbConnection();

}  // namespace lantern::platform
