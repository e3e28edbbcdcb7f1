#include "core/StopSignal.h"

#include <chrono>

namespace lantern {

void StopSignal::raise() {
  {
    // Under the lock, so a sleeper between its check and its wait still
    // hears of it.
    std::lock_guard lock(mutex_);
    raised_.store(true);
  }
  changed_.notify_all();
}

void StopSignal::waitFor(int ms) const {
  if (ms <= 0) return;
  std::unique_lock lock(mutex_);
  changed_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return raised_.load(); });
}

}  // namespace lantern
