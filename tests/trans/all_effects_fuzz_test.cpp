// Every effect on random small targets and frame counts: each must run to
// its end (no division by zero, no copy out of bounds, no endless loop) and
// the final repaint must leave the new picture. Seeded and replayable: set
// LS_FUZZ_SEED to rerun another sequence; a failure names its case.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "core/EffectTable.h"
#include "trans/EffectRunner.h"

namespace lantern::trans {
namespace {

struct FuzzCase {
  int w, h, n;
};

std::uint64_t fuzzSeed() {
  const char* env = std::getenv("LS_FUZZ_SEED");
  return env ? std::strtoull(env, nullptr, 10) : 20261216u;
}

std::vector<FuzzCase> casesFor(std::mt19937_64& rng) {
  std::vector<FuzzCase> cases;
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  // Degenerate shapes with the smallest frame counts, then random ones.
  for (auto [w, h] : {std::pair{1, 1}, {1, 2}, {2, 1}, {1, 37}, {37, 1}, {3, 3}, {119, 95}})
    for (int n : {1, 2, 3, 4, pick(5, 40)}) cases.push_back({w, h, n});
  for (int i = 0; i < 6; ++i) cases.push_back({pick(1, 64), pick(1, 64), pick(1, 48)});
  return cases;
}

TEST(AllEffects, RunToTheirEndOnAnySizeAndFrameCount) {
  const std::uint64_t seed = fuzzSeed();
  std::mt19937_64 rng(seed);
  constexpr int kFrameCap = 200000;  // far above any effect's frames at these sizes
  EffectRunner runner;
  for (int effect = 1; effect <= kEffectCount; ++effect) {
    for (const FuzzCase& c : casesFor(rng)) {
      SCOPED_TRACE(::testing::Message() << "LS_FUZZ_SEED=" << seed << " effect " << effect << " ("
                                        << effectName(effect) << ") " << c.w << "x" << c.h
                                        << " N=" << c.n);
      Bitmap32 screen(c.w, c.h, 0xFF102030);
      Bitmap32 pic(c.w, c.h);
      for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) pic.setPixel(x, y, 0xFF000000u | Pixel(x * 977 + y * 131));
      EffectRunOptions o;
      o.effect = effect;
      o.frameCount = c.n;
      o.pacing = Pacing::None;
      o.seed = rng();
      o.stopAfterFrame = kFrameCap;
      const EffectRunResult r = runner.run(screen, pic, o);
      EXPECT_EQ(r.effect, effect);
      EXPECT_LT(r.frames, kFrameCap) << "no end in sight";
      EXPECT_TRUE(screen == pic);
    }
  }
}

}  // namespace
}  // namespace lantern::trans
