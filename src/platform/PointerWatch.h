#pragma once
// Pointer moves and button presses over a child window that another X
// client made (the media player's video, drawn through its own connection):
// X delivers them to that window, not to ours. While on, the pointer is read
// every `intervalMs` and each change is passed on as if it had arrived as an
// event; a press is seen when the button is still down at a reading.
#include <QTimer>
#include <functional>

#include "core/Rect.h"

namespace lantern::platform {

class PointerWatch {
 public:
  struct Callbacks {
    std::function<void(Point global)> moved;
    std::function<void(Point global, int button)> pressed;  // 1 left, 2 middle, 3 right
  };
  explicit PointerWatch(Callbacks callbacks, int intervalMs = 50);
  void setActive(bool on);
  [[nodiscard]] bool active() const { return timer_.isActive(); }

 private:
  void poll();

  Callbacks callbacks_;
  QTimer timer_;
  Point last_;
  unsigned buttons_ = 0;
  bool known_ = false;
};

}  // namespace lantern::platform
