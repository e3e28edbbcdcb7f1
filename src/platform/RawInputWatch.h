#pragma once
// Key presses and releases and button presses anywhere on the X display,
// from the input extension's raw events. The server sends those to whoever
// asked for them on the root window whatever window has the focus or the
// pointer, and whatever client holds a grab: input that X gives to another
// client's window inside ours (a movie player's) still reaches the saver.
//
// The watch has an X connection of its own, made at the first setActive(true)
// and read from the event loop; events that come while it is off are dropped.
#include <functional>
#include <memory>

#include "platform/RawInput.h"

namespace lantern::platform {

class RawInputWatch {
 public:
  explicit RawInputWatch(std::function<void(const RawInput&)> onInput);
  ~RawInputWatch();
  RawInputWatch(const RawInputWatch&) = delete;
  RawInputWatch& operator=(const RawInputWatch&) = delete;

  // Asks for the events, or stops asking. False when there is no X display
  // or it lacks the input extension 2.x: nothing is watched then.
  bool setActive(bool on);
  [[nodiscard]] bool active() const { return active_; }

 private:
  struct Display;
  void readEvents();

  std::function<void(const RawInput&)> onInput_;
  std::unique_ptr<Display> display_;
  bool failed_ = false;  // no display to watch: not tried again
  bool active_ = false;
};

}  // namespace lantern::platform
