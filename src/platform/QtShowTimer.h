/*
 * Adapts the show's timer interface to a QTimer: interval() and isEnabled() read the QTimer's own
 * interval and active state, and setHandler moves the given tick callback into onTick_, replacing
 * any earlier one.
 */
#pragma once
// ShowTimer on a QTimer of the main thread.
#include <QTimer>

#include "show/ShowTimer.h"

namespace lantern::platform {

class QtShowTimer final : public ShowTimer {
 public:
  QtShowTimer();
  void setInterval(int ms) override;
  int interval() const override { return timer_.interval(); }
  void setEnabled(bool on) override;
  bool isEnabled() const override { return timer_.isActive(); }
  void setHandler(std::function<void()> onTick) override { onTick_ = std::move(onTick); }

 private:
  QTimer timer_;
  std::function<void()> onTick_;
};

}  // namespace lantern::platform
