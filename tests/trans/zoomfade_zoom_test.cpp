#include <gtest/gtest.h>

#include <vector>

#include "EffectHarness.h"
#include "core/Blit.h"
#include "trans/ZoomPieces.h"

namespace lantern::trans {
namespace {

// A picture whose every pixel differs from its neighbours, so a wrong source
// area or a shifted scale shows up in the compared pixels.
Bitmap32 pattern(int w, int h) {
  Bitmap32 p(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p.setPixel(x, y, 0xFF000000u | Pixel(x * 2654435761u ^ y * 40503u));
  return p;
}

TEST(TZoom, EdgesMoveByTheirStepsAndStopWhenDone) {
  TZoom z;
  z.Init(10, 20, 0, 0, 2, {-1.5, -2, 1.5, 2}, {0, 0, 7, 9});
  EXPECT_TRUE(z.Step());
  EXPECT_EQ(z.destRect(), (Rect{8, 18, 12, 22}));  // 8.5 and 11.5 round to even
  EXPECT_EQ(z.sourceRect(), (Rect{0, 0, 7, 9}));
  EXPECT_FALSE(z.Step());
  EXPECT_EQ(z.destRect(), (Rect{7, 16, 13, 24}));
  EXPECT_FALSE(z.Step());  // none left: unchanged
  EXPECT_EQ(z.destRect(), (Rect{7, 16, 13, 24}));
}

// Repaints of each frame at 200 x 160 and N = 4, one row per effect: the
// rectangles of every piece, frame by frame.
TEST(ZoomEffect, PieceRectanglesFrameByFrame) {
  struct Case {
    int effect;
    std::vector<std::vector<Rect>> frames;  // frames[k][piece]
  };
  const Case cases[] = {
      {103, {{{75, 60, 125, 100}}, {{50, 40, 150, 120}}, {{25, 20, 175, 140}}, {{0, 0, 200, 160}}}},
      {104, {{{0, 0, 50, 40}}, {{0, 0, 100, 80}}, {{0, 0, 150, 120}}, {{0, 0, 200, 160}}}},
      {107, {{{150, 120, 200, 160}}, {{100, 80, 200, 160}}, {{50, 40, 200, 160}}, {{0, 0, 200, 160}}}},
      {110, {{{150, 0, 200, 160}}, {{100, 0, 200, 160}}, {{50, 0, 200, 160}}, {{0, 0, 200, 160}}}},
      {111, {{{0, 120, 200, 160}}, {{0, 80, 200, 160}}, {{0, 40, 200, 160}}, {{0, 0, 200, 160}}}},
      {112,
       {{{0, 0, 25, 160}, {175, 0, 200, 160}},
        {{0, 0, 50, 160}, {150, 0, 200, 160}},
        {{0, 0, 75, 160}, {125, 0, 200, 160}},
        {{0, 0, 100, 160}, {100, 0, 200, 160}}}},
      {113,
       {{{0, 0, 200, 20}, {0, 140, 200, 160}},
        {{0, 0, 200, 40}, {0, 120, 200, 160}},
        {{0, 0, 200, 60}, {0, 100, 200, 160}},
        {{0, 0, 200, 80}, {0, 80, 200, 160}}}},
      {114,
       {{{38, 30, 62, 50}, {138, 30, 162, 50}, {38, 110, 62, 130}, {138, 110, 162, 130}},
        {{25, 20, 75, 60}, {125, 20, 175, 60}, {25, 100, 75, 140}, {125, 100, 175, 140}},
        {{12, 10, 88, 70}, {112, 10, 188, 70}, {12, 90, 88, 150}, {112, 90, 188, 150}},
        {{0, 0, 100, 80}, {100, 0, 200, 80}, {0, 80, 100, 160}, {100, 80, 200, 160}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.effect);
    testing::EffectHarness h(200, 160);
    h.run(c.effect, 4);
    ASSERT_EQ(h.lastFrame(), 4);
    for (int k = 1; k <= 4; ++k) {
      const auto reps = h.frame(k);
      const auto& want = c.frames[std::size_t(k - 1)];
      ASSERT_EQ(reps.size(), want.size()) << "frame " << k;
      for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(reps[i].source, PictureSource::Work);
        EXPECT_EQ(reps[i].destRect, want[i]) << "frame " << k << " piece " << i;
        EXPECT_EQ(reps[i].sourceRect, want[i]);
      }
    }
    // No wait after the last frame.
    EXPECT_EQ(h.clock.tickCount(), 3u * 9u);
  }
}

// What the screen shows after a frame: each piece's whole source area scaled
// into its rectangle, the old picture elsewhere.
TEST(ZoomEffect, ScreenShowsSourceAreasSqueezedOverTheOldPicture) {
  struct Case {
    int effect, frame;
  };
  for (Case c : {Case{103, 2}, {104, 1}, {112, 2}, {113, 3}, {114, 2}, {108, 4}}) {
    SCOPED_TRACE(::testing::Message() << c.effect << " frame " << c.frame);
    const Pixel oldColor = 0xFF102030;
    testing::EffectHarness h(200, 160, oldColor);
    const Bitmap32 pic = pattern(200, 160);
    Bitmap32 seen;
    auto ctx = EffectContext({h.target, h.invoker, h.flags, h.clock, h.random, 4, 9,
                              [&](const RepaintRecord& r) {
                                if (r.frame == c.frame) seen.assign(h.screen);
                              }, {}},
                             pic);
    executeEffect(ctx, c.effect);

    Bitmap32 want(200, 160, oldColor);
    ZoomPieces pieces = makeZoomPieces(c.effect - 102, {200, 160}, 4);
    for (int k = 1; k <= c.frame; ++k)
      for (int i = 0; i < pieces.count; ++i) {
        TZoom& z = pieces.piece[std::size_t(i)];
        z.Step();
        stretchRect(want, z.destRect(), pic, z.sourceRect());
      }
    EXPECT_TRUE(seen == want);
    EXPECT_TRUE(h.screen == pic);  // after the final repaint
  }
}

TEST(ZoomEffect, QuattroOnAnOddScreenMeetsNearTheMiddleAndEndsExact) {
  const Bitmap32 pic = pattern(119, 95);
  testing::EffectHarness h(119, 95);
  auto ctx = h.makeContext(pic, 32);
  executeEffect(ctx, 114);
  ASSERT_EQ(h.lastFrame(), 32);
  const auto last = h.frame(32);
  ASSERT_EQ(last.size(), 4u);
  // The quarters meet at W div 2 and H div 2, give or take a pixel.
  const Rect quarters[] = {{0, 0, 59, 47}, {59, 0, 119, 47}, {0, 47, 59, 95}, {59, 47, 119, 95}};
  for (std::size_t i = 0; i < 4; ++i) {
    const Rect r = last[i].destRect, q = quarters[i];
    EXPECT_LE(std::abs(r.left - q.left), 1) << i;
    EXPECT_LE(std::abs(r.top - q.top), 1) << i;
    EXPECT_LE(std::abs(r.right - q.right), 1) << i;
    EXPECT_LE(std::abs(r.bottom - q.bottom), 1) << i;
  }
  EXPECT_TRUE(h.screen == pic);
}

}  // namespace
}  // namespace lantern::trans
