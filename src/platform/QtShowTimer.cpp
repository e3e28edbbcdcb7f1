#include "platform/QtShowTimer.h"

namespace lantern::platform {

QtShowTimer::QtShowTimer() {
  timer_.setTimerType(Qt::PreciseTimer);
  timer_.setInterval(5000);
  QObject::connect(&timer_, &QTimer::timeout, [this] {
    if (onTick_) onTick_();
  });
}

void QtShowTimer::setInterval(int ms) {
  // A new interval restarts the count of a running timer.
  const bool running = timer_.isActive();
  timer_.setInterval(ms);
  if (running) timer_.start();
}

void QtShowTimer::setEnabled(bool on) {
  if (on && !timer_.isActive()) timer_.start();
  if (!on) timer_.stop();
}

}  // namespace lantern::platform
