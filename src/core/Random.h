#pragma once
// The program's random generator: one per use site, seedable so tests can fix
// it, reseeded from the clock where the program asks for fresh randomness.
#include <cstdint>
#include <random>

namespace lantern {

class Random {
 public:
  explicit Random(std::uint64_t seed = 1) : engine_(seed) {}

  void seed(std::uint64_t s) { engine_.seed(s); }
  void seedFromClock();

  // Uniform in 0 .. n-1; 0 when n <= 0.
  [[nodiscard]] int below(int n);
  // Uniform in lo .. hi inclusive (hi >= lo).
  [[nodiscard]] int between(int lo, int hi) { return lo + below(hi - lo + 1); }

 private:
  std::mt19937_64 engine_;
};

}  // namespace lantern
