/*
 * Tests engine parts on the single-threaded EffectHarness: the rule turning width and speed into a
 * frame count, TFold's strip stepping and clipping, and the engine's final repaint and closing
 * behaviour. It also covers the fallback for out-of-range effect numbers, and frame pacing against
 * the harness clock, which the test advances itself.
 */
#include <gtest/gtest.h>

#include "EffectHarness.h"
#include "trans/SpeedRule.h"
#include "trans/TFold.h"

namespace lantern::trans {
namespace {

TEST(SpeedRule, TableAndFormula) {
  struct Case { int width, speed, frames; };
  // Speeds 0 and 99 and widths of 1 and 10 must still yield the listed counts, for example 1 x 1
  // at speed 1 gives 4.
  for (Case c : {Case{800, 4, 200}, {1024, 3, 400}, {1280, 4, 320}, {1366, 3, 452},
                 {800, 10, 4}, {1024, 1, 1024}, {1920, 1, 1920}, {10, 10, 4}, {1, 1, 4},
                 {1280, 0, 1280}, {1280, 99, 128}})
    EXPECT_EQ(frameCountForSpeed(c.width, c.speed), c.frames) << c.width << " @" << c.speed;
}

TEST(TFold, RevealsLeftToRightInNSteps) {
  // W = 1000, N = 40: strips 25 wide.
  TFold f;
  // The first Step shows the strip at x 0..25. The fortieth shows the last strip at 39 x 25 = 975
  // up to 1000.
  f.Init(0, 0, 25, 700, 40, 1000.0 / 40, 0, {1000, 700});
  EXPECT_TRUE(f.Step());
  EXPECT_EQ(f.rect(), (Rect{0, 0, 25, 700}));
  // Steps 2 through 39 leave one step, so the fortieth returns false.
  for (int i = 2; i < 40; ++i) f.Step();
  EXPECT_FALSE(f.Step());
  EXPECT_EQ(f.rect(), (Rect{975, 0, 1000, 700}));
  EXPECT_FALSE(f.Step());  // no steps left: unchanged
  EXPECT_EQ(f.rect(), (Rect{975, 0, 1000, 700}));
}

TEST(TFold, OutsideDrawsNothingButUsesSteps) {
  TFold f;
  // The strip spans x -50..-40, wholly left of the 100-wide area, so it clips to an empty rect.
  // Step still returns true with one step left.
  f.Init(-50, 0, 10, 10, 2, 0, 0, {100, 100});
  EXPECT_TRUE(f.Step());
  EXPECT_EQ(f.rect(), Rect{});
  // Ending exactly on the right edge is visible and empty.
  f.Init(100, 0, 10, 10, 1, 0, 0, {100, 100});
  EXPECT_FALSE(f.Step());
  EXPECT_EQ(f.rect(), (Rect{100, 0, 100, 10}));
}

TEST(Engine, FinalRepaintAndClosing) {
  testing::EffectHarness h(20, 10);
  // Effect number 0 draws no frames: its single repaint is the final one, frame 0, covering the
  // whole screen with the new picture.
  h.run(0, 8);
  ASSERT_EQ(h.repaints.size(), 1u);
  EXPECT_EQ(h.repaints[0].frame, 0);
  EXPECT_EQ(h.repaints[0].destRect, (Rect{0, 0, 20, 10}));
  EXPECT_EQ(h.screen.pixel(19, 9), 0xFFFFFFFFu);

  testing::EffectHarness closing(20, 10);
  closing.flags.closing = true;
  closing.flags.stop.raise();
  closing.run(5, 8);
  // Closing with stop raised suppresses the final frame-0 repaint.
  for (const auto& r : closing.repaints) EXPECT_NE(r.frame, 0);
}

TEST(Engine, OutOfRangeRunsRandomEffect) {
  for (int n : {-1, 117, 255}) {
    testing::EffectHarness h(16, 16);
    // run returns the effect number actually run, which must fall in 1..116.
    const int ran = h.run(n, 4);
    EXPECT_GE(ran, 1);
    EXPECT_LE(ran, 116);
  }
}

TEST(Pacing, WaitEndsOnIntervalOrStopAndSurvivesWrap) {
  testing::EffectHarness h(4, 4);
  // The clock sits 16 ticks before wrapping, so a 40-tick wait crosses the wrap; unsigned
  // subtraction still gives 40.
  h.clock.advance(0xFFFFFFF0u);  // about to wrap
  Bitmap32 pic(4, 4, 0xFFFFFFFF);
  auto ctx = h.makeContext(pic, 4, 40);
  ctx.beginFrame();
  const auto start = h.clock.tickCount();
  ctx.waitForNextFrame();
  EXPECT_EQ(h.clock.tickCount() - start, 40u);
  h.flags.stop.raise();
  ctx.beginFrame();
  // With stop raised, the wait returns at once, leaving the elapsed ticks at 40.
  ctx.waitForNextFrame();
  EXPECT_EQ(h.clock.tickCount() - start, 40u);
}

}  // namespace
}  // namespace lantern::trans
