/*
 * Seeds the 64-bit Mersenne Twister from the high-resolution clock's tick count, and draws bounded
 * uniform integers through a 64-bit distribution.
 */
#include "core/Random.h"

#include <chrono>

namespace lantern {

void Random::seedFromClock() {
  engine_.seed(static_cast<std::uint64_t>(
      std::chrono::high_resolution_clock::now().time_since_epoch().count()));
}

int Random::below(int n) {
  if (n <= 0) return 0;
  return static_cast<int>(std::uniform_int_distribution<std::int64_t>(0, n - 1)(engine_));
}

}  // namespace lantern
