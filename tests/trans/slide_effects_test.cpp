#include <gtest/gtest.h>

#include "EffectHarness.h"
#include "trans/EffectRunner.h"

namespace lantern::trans {
namespace {

using testing::EffectHarness;

std::vector<Rect> destRects(const std::vector<RepaintRecord>& rs) {
  std::vector<Rect> out;
  for (const auto& r : rs) out.push_back(r.destRect);
  return out;
}

TEST(SlideEffects, SlideFromUpLeftFirstAndLastFrame) {
  EffectHarness h(1000, 700);
  h.run(1, 40);
  const auto first = h.frame(1);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].source, PictureSource::New);
  EXPECT_EQ(first[0].sourceRect, (Rect{975, 682, 1000, 700}));
  EXPECT_EQ(first[0].destRect, (Rect{0, 0, 25, 18}));
  const auto last = h.frame(40);
  ASSERT_EQ(last.size(), 1u);
  EXPECT_EQ(last[0].sourceRect, (Rect{0, 0, 1000, 700}));
  EXPECT_EQ(last[0].destRect, (Rect{0, 0, 1000, 700}));
  EXPECT_EQ(h.lastFrame(), 40);
}

TEST(SlideEffects, FallingColumnsStaggerTheirStart) {
  EffectHarness h(1000, 700);
  h.run(14, 40);
  EXPECT_EQ(h.lastFrame(), 130);
  // The tenth column (x >= 900) copies nothing before frame 91.
  int firstDrawn = 0;
  for (const auto& r : h.repaints)
    if (r.frame > 0 && r.destRect.left >= 900 && !r.destRect.isEmpty()) {
      firstDrawn = r.frame;
      break;
    }
  EXPECT_EQ(firstDrawn, 91);
  // The first column comes down 17.5 pixels per frame.
  EXPECT_EQ(h.frame(1)[0].destRect, (Rect{0, 0, 100, 18}));
}

// The last frame of the split-band effects: every piece rests on its region
// and repaints it, in slot order.
TEST(SlideEffects, SplitBandRegions) {
  {
    EffectHarness h(1000, 700);
    h.run(19, 40);
    const auto last = destRects(h.frame(h.lastFrame()));
    ASSERT_EQ(last.size(), 20u);
    EXPECT_EQ(last[0], (Rect{0, 0, 1000, 70}));      // top band, wholly from the left
    EXPECT_EQ(last[19], (Rect{1000, 0, 1000, 70}));  // its right part: an empty region
    EXPECT_EQ(last[9], (Rect{0, 630, 100, 700}));    // bottom band's left part: a tenth
    EXPECT_EQ(last[10], (Rect{100, 630, 1000, 700}));
    for (const auto& r : h.repaints)
      if (r.frame > 0 && r.destRect.left >= 1000) {
        EXPECT_TRUE(r.destRect.isEmpty());
      }
  }
  {
    EffectHarness h(1000, 700);
    h.run(20, 40);
    const auto last = destRects(h.frame(h.lastFrame()));
    ASSERT_EQ(last.size(), 20u);
    EXPECT_EQ(last[9], (Rect{900, 0, 1000, 70}));    // rightmost upper: rows 0..69
    EXPECT_EQ(last[10], (Rect{900, 69, 1000, 700})); // rightmost lower: rows 69..699
    EXPECT_EQ(last[0], (Rect{0, 0, 100, 700}));      // leftmost upper: the whole height
    EXPECT_EQ(last[19], (Rect{0, 699, 100, 700}));   // leftmost lower: row 699 only
  }
}

TEST(SlideEffects, DoorOpenMovesTheOldHalvesApart) {
  EffectHarness h(1000, 700);
  h.run(10, 40);
  // Frame 1: the old halves still in place, then the two strips by the middle.
  const auto f1 = h.frame(1);
  ASSERT_EQ(f1.size(), 4u);
  EXPECT_EQ(f1[0].source, PictureSource::Old);
  EXPECT_EQ(f1[0].sourceRect, (Rect{0, 0, 500, 700}));
  EXPECT_EQ(f1[0].destRect, (Rect{0, 0, 500, 700}));
  EXPECT_EQ(f1[1].source, PictureSource::Old);
  EXPECT_EQ(f1[1].destRect, (Rect{500, 0, 1000, 700}));
  EXPECT_EQ(f1[2].source, PictureSource::New);
  EXPECT_EQ(f1[2].destRect, (Rect{499, 0, 512, 700}));
  EXPECT_EQ(f1[3].destRect, (Rect{488, 0, 501, 700}));
  // Frame 2: each half 12.5 pixels further out.
  const auto f2 = h.frame(2);
  EXPECT_EQ(f2[0].sourceRect, (Rect{13, 0, 500, 700}));
  EXPECT_EQ(f2[0].destRect, (Rect{0, 0, 487, 700}));
  EXPECT_EQ(f2[1].sourceRect, (Rect{500, 0, 987, 700}));
  EXPECT_EQ(f2[1].destRect, (Rect{513, 0, 1000, 700}));
  EXPECT_EQ(h.lastFrame(), 41);  // the left strip makes N + 1 steps
}

// With N a multiple of 4, every piece ends exactly in place: the last frame
// alone (no final repaint) leaves the whole new picture on the window. Not so
// "Door Open" (10): its left old half, finished a frame before the left strip,
// repaints its last sliver in the strip's extra frame; the final repaint
// completes that one. (Sizes where halves and tenths are not whole pixels
// leave one-pixel gaps the same way.)
TEST(SlideEffects, EveryEffectEndsInPlace) {
  struct Case { int w, h, n; };
  for (Case c : {Case{1000, 700, 40}, Case{640, 480, 32}, Case{320, 200, 4}}) {
    for (int effect = 1; effect <= 22; ++effect) {
      if (effect == 10) continue;
      SCOPED_TRACE(::testing::Message() << "effect " << effect << " at " << c.w << "x" << c.h
                                        << " N=" << c.n);
      Bitmap32 screen(c.w, c.h, 0xFF000000);
      Bitmap32 pic(c.w, c.h);
      for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) pic.setPixel(x, y, 0xFF000000u | Pixel(x * 131 + y * 7));
      EffectRunner runner;
      EffectRunOptions o;
      o.effect = effect;
      o.frameCount = c.n;
      o.pacing = Pacing::None;
      o.finalRepaint = FinalRepaint::Skip;
      runner.run(screen, pic, o);
      EXPECT_TRUE(screen == pic);
    }
  }
}

TEST(SlideEffects, StopEndsAfterTheFrameThenShowsTheWholePicture) {
  for (bool closing : {false, true}) {
    EffectHarness h(200, 100);
    Bitmap32 pic(200, 100, 0xFFFFFFFF);
    auto ctx = trans::EffectContext(
        {h.target, h.invoker, h.flags, h.clock, h.random, 40, 9,
         [&](const RepaintRecord& r) {
           h.repaints.push_back(r);
           if (r.frame == 3) {
             h.flags.stop.raise();
             h.flags.closing = closing;
           }
         },
         {}},
        pic);
    executeEffect(ctx, 16);
    EXPECT_EQ(h.lastFrame(), 3);
    EXPECT_EQ(ctx.framesDrawn(), 3);
    EXPECT_EQ(h.frame(0).size(), closing ? 0u : 1u);
    EXPECT_EQ(h.screen == pic, !closing);
  }
}

// Frames start frameInterval apart, also across a wrapping tick count: a
// transition of F frames takes (F - 1) intervals.
TEST(SlideEffects, PacingAcrossATickWrap) {
  EffectHarness h(100, 50);
  h.clock.advance(0xFFFFFF00u);
  const std::uint32_t start = h.clock.tickCount();
  h.run(5, 40);
  EXPECT_EQ(h.lastFrame(), 40);
  EXPECT_EQ(h.clock.tickCount() - start, 39u * 9u);
}

}  // namespace
}  // namespace lantern::trans
