/*
 * Real-time Clock: steady_clock milliseconds cut to 32 bits, sleeps that end early on a stop, and
 * one shared instance.
 */
#include "core/Clock.h"

#include <chrono>

namespace lantern {

std::uint32_t SteadyClock::tickCount() {
  using namespace std::chrono;
  return static_cast<std::uint32_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void SteadyClock::sleepMs(int ms, const StopSignal& stop) { stop.waitFor(ms); }

SteadyClock& SteadyClock::instance() {
  static SteadyClock clock;
  return clock;
}

}  // namespace lantern
