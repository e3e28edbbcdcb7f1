#include <gtest/gtest.h>

#include "EffectHarness.h"

namespace lantern::trans {
namespace {

// Frames each family may draw at most for N frames.
int frameLimit(int effect, int n) {
  if (effect <= 102) return 4 * n + 1;  // the sweep's cap
  if (effect <= 114) return n;
  return 254 / std::max(765 / n, 1);
}

// Every sweep, zoom and fade on tiny and odd screens and short counts: it
// ends, stays within its frame budget, repaints only well-formed rectangles
// inside the screen (the zooms' rounded edges may reach a pixel beyond) and
// leaves the new picture.
TEST(ZoomFadeSizes, TinyAndOddScreensAndShortCounts) {
  const Size sizes[] = {{1, 1}, {1, 7}, {7, 1}, {2, 2}, {3, 5}, {119, 95}};
  for (int effect = 101; effect <= 116; ++effect)
    for (Size s : sizes)
      for (int n : {1, 2, 3, 4, 5, 32}) {
        SCOPED_TRACE(::testing::Message() << effect << " " << s.width << "x" << s.height
                                          << " N=" << n);
        testing::EffectHarness h(s.width, s.height, 0xFF336699);
        Bitmap32 pic(s.width, s.height);
        for (int y = 0; y < s.height; ++y)
          for (int x = 0; x < s.width; ++x) pic.setPixel(x, y, 0xFF000000u | Pixel(x * 977 + y * 131));
        auto ctx = h.makeContext(pic, n);
        ASSERT_EQ(executeEffect(ctx, effect), effect);
        EXPECT_LE(h.lastFrame(), frameLimit(effect, n));
        const int slack = effect >= 103 && effect <= 114 ? 1 : 0;
        for (const RepaintRecord& r : h.repaints) {
          const Rect d = r.destRect;
          EXPECT_TRUE(d.left >= -slack && d.top >= -slack && d.right <= s.width + slack &&
                      d.bottom <= s.height + slack && d.left <= d.right && d.top <= d.bottom)
              << "frame " << r.frame << ": " << d.left << "," << d.top << "," << d.right << ","
              << d.bottom;
        }
        EXPECT_TRUE(h.screen == pic);
      }
}

TEST(ZoomFadeSizes, StopEndsBeforeTheNextFrame) {
  for (int effect = 101; effect <= 116; ++effect) {
    SCOPED_TRACE(effect);
    testing::EffectHarness h(64, 48);
    Bitmap32 pic(64, 48, 0xFFFFFFFF);
    auto ctx = EffectContext({h.target, h.invoker, h.flags, h.clock, h.random, 32, 9,
                              [&](const RepaintRecord& r) {
                                h.repaints.push_back(r);
                                if (r.frame == 1) h.flags.stop.raise();
                              }, {}},
                             pic);
    executeEffect(ctx, effect);
    EXPECT_EQ(h.lastFrame(), 1);
    EXPECT_TRUE(h.screen == pic);  // the final repaint still runs
  }
}

}  // namespace
}  // namespace lantern::trans
