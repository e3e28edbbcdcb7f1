#include <gtest/gtest.h>

#include "EffectHarness.h"

namespace lantern::trans {
namespace {

constexpr int kInterval = 9;

TEST(SweepEffect, FrameCountsFirstBlocksAndPacing) {
  struct Case {
    int effect, n, frames;
    Rect first, second;
  };
  // 1024 x 768: blocks of 128 x 96; v = 768 / (N / 4), 96 at N = 32 and a
  // whole screen height at N = 4, where the 4 x N cap ends both after 17.
  const Case cases[] = {
      {101, 32, 77, {384, 288, 512, 384}, {480, 288, 608, 384}},
      {102, 32, 87, {0, 0, 128, 96}, {96, 0, 224, 96}},
      {101, 4, 17, {384, 288, 512, 384}, {512, 288, 640, 384}},
      {102, 4, 17, {0, 0, 128, 96}, {768, 0, 896, 96}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.effect << " N=" << c.n);
    testing::EffectHarness h(1024, 768, 0xFF000000);
    h.run(c.effect, c.n, 0xFFFFFFFF);
    EXPECT_EQ(h.lastFrame(), c.frames);
    EXPECT_EQ(h.frame(1).at(0).destRect, c.first);
    EXPECT_EQ(h.frame(2).at(0).destRect, c.second);
    for (int k = 1; k <= c.frames; ++k) {
      const auto reps = h.frame(k);
      ASSERT_EQ(reps.size(), 1u);
      EXPECT_EQ(reps[0].source, PictureSource::New);
      EXPECT_EQ(reps[0].sourceRect, reps[0].destRect);
    }
    // A wait follows every frame, the last included.
    EXPECT_EQ(h.clock.tickCount(), std::uint32_t(c.frames * kInterval));
    EXPECT_EQ(h.screen, Bitmap32(1024, 768, 0xFFFFFFFF));
  }
}

TEST(SweepEffect, InwardSpiralSnapsToBoundsAndTurnsClockwise) {
  // 80 x 64, N = 32: blocks of 10 x 8 moving 8 pixels a frame.
  testing::EffectHarness h(80, 64);
  h.run(102, 32);
  // Along the top edge to the right bound (80 - 10 + 1 = 71), then down.
  std::vector<Rect> rects;
  for (int k = 1; k <= h.lastFrame(); ++k) rects.push_back(h.frame(k).at(0).destRect);
  ASSERT_GT(rects.size(), 12u);
  EXPECT_EQ(rects[8], (Rect{64, 0, 74, 8}));
  EXPECT_EQ(rects[9], (Rect{71, 0, 80, 8}));   // snapped to the bound, clipped to W
  EXPECT_EQ(rects[10], (Rect{71, 8, 80, 16}));  // moving down
  // Every block the spiral draws lies on the screen.
  for (const Rect& r : rects) {
    EXPECT_GE(r.left, 0);
    EXPECT_GE(r.top, 0);
    EXPECT_LE(r.right, 80);
    EXPECT_LE(r.bottom, 64);
  }
}

}  // namespace
}  // namespace lantern::trans
