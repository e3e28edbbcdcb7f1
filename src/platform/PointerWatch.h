#pragma once
// Pointer moves over a child window that another X client made (a movie
// player's, drawn through its own connection): X delivers them to that
// window, not to ours. While on, the pointer is read every `intervalMs` and
// each change is passed on as if it had arrived as an event. (Presses come
// from RawInputWatch: a quick click falls between two readings.)
#include <QTimer>
#include <functional>

#include "core/Rect.h"

namespace lantern::platform {

class PointerWatch {
 public:
  explicit PointerWatch(std::function<void(Point global)> moved, int intervalMs = 50);
  void setActive(bool on);
  [[nodiscard]] bool active() const { return timer_.isActive(); }

 private:
  void poll();

  std::function<void(Point global)> moved_;
  QTimer timer_;
  Point last_;
  bool known_ = false;
};

}  // namespace lantern::platform
