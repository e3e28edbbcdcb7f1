#pragma once
// Millisecond tick count and sleep, behind an interface so that frame pacing
// and show timing run under a fake clock in tests.
#include <cstdint>

#include "core/StopSignal.h"

namespace lantern {

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds since an arbitrary start; wraps around at 2^32.
  [[nodiscard]] virtual std::uint32_t tickCount() = 0;
  // Sleeps ms, or less if stop is raised meanwhile.
  virtual void sleepMs(int ms, const StopSignal& stop) = 0;
};

// Real time (steady clock).
class SteadyClock final : public Clock {
 public:
  std::uint32_t tickCount() override;
  void sleepMs(int ms, const StopSignal& stop) override;
  static SteadyClock& instance();
};

// Time that moves only when told to: sleeping advances it by the slept amount.
class ManualClock final : public Clock {
 public:
  explicit ManualClock(std::uint32_t start = 0) : now_(start) {}
  std::uint32_t tickCount() override { return now_; }
  // The whole ms: a stop is for the caller to see when it next looks.
  void sleepMs(int ms, const StopSignal&) override { now_ += static_cast<std::uint32_t>(ms > 0 ? ms : 0); }
  void advance(std::uint32_t ms) { now_ += ms; }

 private:
  std::uint32_t now_;
};

}  // namespace lantern
