#pragma once
// A flag that one thread raises and another checks, or sleeps on: a sleeper
// wakes as soon as it is raised, not at the end of its sleep.
#include <atomic>
#include <condition_variable>
#include <mutex>

namespace lantern {

class StopSignal {
 public:
  void raise();
  void clear() { raised_.store(false); }
  [[nodiscard]] bool raised() const { return raised_.load(std::memory_order_relaxed); }
  // Returns once the flag is raised or ms milliseconds have passed.
  void waitFor(int ms) const;

 private:
  std::atomic<bool> raised_{false};
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
};

}  // namespace lantern
