#pragma once
// The program's hold on the X11 display: whether it can be opened before the
// windowing starts, and a clean end when the connection breaks later.
#include <functional>
#include <optional>
#include <string>

namespace lantern::platform {

// Why the display cannot be used ("cannot open the display \":9\""), or
// nullopt when it opens. Nothing is checked when Qt is told to use another
// platform (QT_QPA_PLATFORM other than xcb) or may choose Wayland.
[[nodiscard]] std::optional<std::string> displayProblem();

// When the X11 connection breaks, Qt (and Xlib) end the process with
// exit(1), past the program's own ending. While a guard lives, such an exit
// runs `onLoss` on the main thread (it must not use the display: remove
// temporary files, say what happened) and then ends the process at once with
// status 1, before static destructors that could meet threads still running.
class DisplayLossGuard {
 public:
  explicit DisplayLossGuard(std::function<void()> onLoss);
  ~DisplayLossGuard();
  DisplayLossGuard(const DisplayLossGuard&) = delete;
  DisplayLossGuard& operator=(const DisplayLossGuard&) = delete;
};

}  // namespace lantern::platform
