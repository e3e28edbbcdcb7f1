#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "EffectHarness.h"
#include "trans/EffectDispatch.h"
#include "trans/FoldSlots.h"
#include "trans/families/UnfoldStrips.h"

namespace lantern::trans {
namespace {

// A new picture whose every pixel differs from its neighbours, so that a
// copy from the wrong place shows.
Bitmap32 patterned(int w, int h) {
  Bitmap32 b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      b.setPixel(x, y, 0xFF000000u | (Pixel(x * 7919 + y * 104729 + 1) & 0xFFFFFFu));
  return b;
}

long differingPixels(const Bitmap32& a, const Bitmap32& b) {
  long n = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
  return n;
}

// The strips' repaints at given frames of whole runs, and how many frames the
// effect takes.
TEST(UnfoldEffects, FramesOfWorkedExamples) {
  struct Repaint { int frame, index; Rect rect; };
  struct Case {
    const char* what;
    int effect, w, h, n, frames;
    std::vector<Repaint> repaints;
  };
  const Case cases[] = {
      {"23: left to right in 25-pixel bands", 23, 1000, 700, 40, 40,
       {{1, 0, {0, 0, 25, 700}}, {40, 0, {975, 0, 1000, 700}}}},
      {"24: 41 frames, the last one empty", 24, 1000, 700, 40, 41,
       {{1, 0, {975, 0, 1000, 700}}, {41, 0, {0, 0, 0, 700}}}},
      {"43: 500 frames of one-pixel lines", 43, 1000, 700, 800, 500,
       {{1, 0, {0, 0, 1, 700}}, {1, 1, {999, 0, 1000, 700}}, {500, 1, {1, 0, 2, 700}}}},
      {"47: 22-pixel rows, row 32 clipped at 700 in the second pass", 47, 1000, 700, 40, 80,
       {{1, 0, {0, 0, 25, 22}}, {1, 31, {}}, {41, 31, {0, 682, 25, 700}}}},
      {"57: first horizontal pass one row inside the bottom", 57, 1000, 700, 40, 80,
       {{1, 1, {0, 690, 1000, 699}}}},
      {"61: K = 13, last column makes 131 steps", 61, 1000, 700, 40, 131,
       {{1, 0, {0, 0, 100, 54}}, {130, 9, {900, 0, 1000, 54}}}},
      {"61: N = 4 gives K = 4", 61, 1000, 700, 4, 41, {{1, 0, {0, 0, 100, 175}}}},
      {"63: K = 10, 25-pixel strips, 40 frames", 63, 1000, 700, 40, 40,
       {{1, 0, {0, 0, 25, 700}}, {11, 1, {25, 0, 50, 700}}, {40, 3, {975, 0, 1000, 700}}}},
      {"63: H = 20 caps the passes at 5 frames", 63, 1000, 20, 40, 20,
       {{20, 3, {950, 0, 1000, 20}}}},
  };
  for (const Case& c : cases) {
    testing::EffectHarness h(c.w, c.h);
    h.run(c.effect, c.n);
    EXPECT_EQ(h.lastFrame(), c.frames) << c.what;
    for (const Repaint& r : c.repaints) {
      const auto frame = h.frame(r.frame);
      ASSERT_LT(std::size_t(r.index), frame.size()) << c.what << " frame " << r.frame;
      EXPECT_EQ(frame[std::size_t(r.index)].destRect, r.rect) << c.what << " frame " << r.frame;
      EXPECT_EQ(frame[std::size_t(r.index)].sourceRect, r.rect) << c.what;
    }
  }
}

TEST(UnfoldEffects, StopDuringRowsThenFinalRepaint) {
  testing::EffectHarness h(119, 95);
  const Bitmap32 pic = patterned(119, 95);
  auto ctx = EffectContext({h.target, h.invoker, h.flags, h.clock, h.random, 32, 9,
                            [&](const RepaintRecord& r) {
                              h.repaints.push_back(r);
                              if (r.frame == 5) h.flags.stop.raise();
                            },
                            {}},
                           pic);
  executeEffect(ctx, 47);
  // Frame 5 finishes all its strips, then the loop ends; the final repaint
  // shows the whole new picture.
  EXPECT_EQ(h.frame(5).size(), 32u);
  EXPECT_TRUE(h.frame(6).empty());
  ASSERT_EQ(h.frame(0).size(), 1u);
  EXPECT_EQ(h.frame(0)[0].destRect, (Rect{0, 0, 119, 95}));
  EXPECT_EQ(h.screen, pic);
}

// How much of the old picture each effect leaves for the final repaint. Most
// leave nothing; the corner unfolds at 119x95 lose their last band because
// the strip then overhangs both sides and counts as outside; 33 leaves
// slivers of the odd quarters; 59 never reaches the bottom right pixel.
TEST(UnfoldEffects, OldPixelsLeftBeforeFinalRepaint) {
  struct Case { int effect, frames1000, left1000, frames119, left119; };
  const Case cases[] = {
      {23, 40, 0, 32, 0},   {24, 41, 0, 33, 0},   {25, 40, 0, 32, 0},   {26, 41, 0, 33, 0},
      {27, 40, 0, 32, 357}, {28, 41, 0, 33, 357}, {29, 41, 0, 33, 357}, {30, 41, 0, 33, 357},
      {31, 41, 0, 33, 0},   {32, 41, 0, 33, 0},   {33, 42, 0, 34, 6},   {34, 41, 0, 33, 0},
      {35, 41, 0, 33, 0},   {36, 220, 0, 176, 0}, {37, 41, 0, 33, 0},   {38, 220, 0, 176, 0},
      {39, 41, 0, 33, 0},   {40, 41, 0, 33, 0},   {41, 94, 0, 75, 0},   {42, 94, 0, 75, 0},
      {43, 40, 0, 32, 0},   {44, 40, 0, 32, 0},   {45, 80, 0, 64, 0},   {46, 80, 0, 64, 0},
      {47, 80, 0, 64, 0},   {48, 81, 0, 65, 0},   {49, 81, 0, 65, 0},   {50, 80, 0, 64, 0},
      {51, 41, 0, 33, 0},   {52, 80, 0, 64, 0},   {53, 81, 0, 65, 0},   {54, 81, 0, 65, 0},
      {55, 80, 0, 64, 0},   {56, 41, 0, 33, 0},   {57, 80, 0, 64, 0},   {58, 80, 0, 64, 0},
      {59, 80, 1, 64, 1},   {60, 80, 0, 64, 0},   {61, 131, 0, 101, 0}, {62, 131, 0, 101, 0},
      {63, 40, 0, 32, 0},   {64, 40, 0, 32, 0},
  };
  struct Run { int w, h, n; };
  for (const Run run : {Run{1000, 700, 40}, Run{119, 95, 32}}) {
    const bool big = run.w == 1000;
    // One harness and context for all effects: frame-sized buffers are reused.
    testing::EffectHarness h(run.w, run.h);
    const Bitmap32 pic = patterned(run.w, run.h);
    auto ctx = h.makeContext(pic, run.n);
    for (const Case& c : cases) {
      h.screen.fill(0x00000000);  // no new pixel is 0
      h.repaints.clear();
      ctx.reset(pic);
      ASSERT_TRUE(runFamilyRoutine(ctx, c.effect));
      EXPECT_EQ(h.lastFrame(), big ? c.frames1000 : c.frames119) << c.effect << " " << run.w;
      EXPECT_EQ(differingPixels(h.screen, pic), big ? c.left1000 : c.left119)
          << c.effect << " " << run.w;
      ctx.paintFinal();
      EXPECT_EQ(h.screen, pic) << c.effect;
    }
  }
}

// Every effect at tiny and odd sizes and small frame counts: repaints stay
// inside the picture, every frame steps every strip, the effect ends when its
// longest strip does, and the final repaint leaves the new picture exactly.
TEST(UnfoldEffects, AnySizeAndFrameCount) {
  const Size sizes[] = {{1, 1}, {1, 7}, {7, 1}, {2, 2}, {3, 5}, {119, 95}};
  for (int effect = 23; effect <= 64; ++effect)
    for (Size s : sizes)
      for (int n : {1, 2, 3, 4, 5, 32}) {
        const StripList strips = unfoldStrips(effect - 22, s, n);
        int longest = 0;
        for (const FoldArgs& a : strips) longest = std::max(longest, a.steps);
        testing::EffectHarness h(s.width, s.height, 0x00000000);
        const Bitmap32 pic = patterned(s.width, s.height);
        auto ctx = h.makeContext(pic, n);
        executeEffect(ctx, effect);
        SCOPED_TRACE(::testing::Message() << "effect " << effect << " at " << s.width << "x"
                                          << s.height << " N=" << n);
        EXPECT_EQ(h.lastFrame(), longest);
        const auto expectedPerFrame =
            std::size_t(std::min(strips.size(), FoldSlots::kMaxSteppedSlots));
        for (int f = 1; f <= h.lastFrame(); ++f) ASSERT_EQ(h.frame(f).size(), expectedPerFrame);
        for (const RepaintRecord& r : h.repaints) {
          const Rect d = r.destRect;
          ASSERT_LE(d.left, d.right);
          ASSERT_LE(d.top, d.bottom);
          ASSERT_EQ(d.clippedTo(s), d);
        }
        ASSERT_EQ(h.screen, pic);
      }
}

}  // namespace
}  // namespace lantern::trans
