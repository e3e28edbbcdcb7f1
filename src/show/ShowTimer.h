#pragma once
// The show's item timer: an interval in milliseconds and on/off. Turning it
// on while it runs does not restart its count; setting the interval does.
#include <functional>

namespace lantern {

class ShowTimer {
 public:
  virtual ~ShowTimer() = default;
  virtual void setInterval(int ms) = 0;
  [[nodiscard]] virtual int interval() const = 0;
  virtual void setEnabled(bool on) = 0;
  [[nodiscard]] virtual bool isEnabled() const = 0;
  // The step to run when the interval elapses.
  virtual void setHandler(std::function<void()> onTick) = 0;
};

}  // namespace lantern
