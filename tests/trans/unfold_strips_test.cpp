/*
 * Checks the strip lists that unfoldStrips builds for effects 23 to 64, each passed as its effect
 * number minus 22. One test checks that the list length equals unfoldStripCount for every effect,
 * whatever the screen size or frame count. One compares the seven init fields of chosen strips
 * with values worked out by hand. The last shows that a huge frame count saturates at INT_MAX
 * instead of wrapping, and that a count of 0 is treated as 1.
 */
#include <gtest/gtest.h>

#include <climits>

#include "trans/families/UnfoldStrips.h"

namespace lantern::trans {
namespace {

TEST(UnfoldStrips, StripCountPerEffect) {
  // Each row covers the effects first to last inclusive that share one strip count.
  struct Range { int first, last, strips; };
  const Range ranges[] = {{23, 26, 1},  {27, 32, 2},  {33, 34, 4},  {35, 38, 10},
                          {39, 40, 2},  {41, 42, 20}, {43, 46, 2},  {47, 56, 32},
                          {57, 60, 4},  {61, 62, 10}, {63, 64, 4}};
  // The sizes run from a 1 x 1 screen through an odd 119 x 95 one, and N is 1 or 40, so the count
  // is shown to depend on the effect alone.
  const Size sizes[] = {{1, 1}, {119, 95}, {1000, 700}};
  for (const Range& r : ranges)
    for (int e = r.first; e <= r.last; ++e) {
      // The subtype is effect - 22, so effect 23 is subtype 1 and effect 64 is subtype 42.
      EXPECT_EQ(unfoldStripCount(e - 22), r.strips) << "effect " << e;
      for (Size s : sizes)
        for (int n : {1, 40})
          EXPECT_EQ(unfoldStrips(e - 22, s, n).size(), r.strips)
              << "effect " << e << " at " << s.width << "x" << s.height << " N=" << n;
    }
  // Subtypes outside 1..42 (below the range, zero, and one past effect 64) give an empty list, not
  // a default set of strips.
  for (int sub : {-1, 0, 43})
    EXPECT_TRUE(unfoldStrips(sub, {100, 100}, 40).empty()) << sub;
}

// Init arguments of single strips, worked out by hand from the effects'
// geometry: strip widths, step counts, the staggered starts and the caps.
TEST(UnfoldStrips, ArgumentsOfSampleStrips) {
  struct Case {
    const char* what;
    // slot indexes one strip in the list returned for the effect; w and h are the screen size and
    // n the frame count.
    int effect, w, h, n, slot;
    FoldArgs args;
  };
  const Case cases[] = {
      {"23: 25-pixel strip, N steps", 23, 1000, 700, 40, 0, {0, 0, 25, 700, 40, 25, 0}},
      {"24: one step more", 24, 1000, 700, 40, 0, {1000, 0, -25, 700, 41, -25, 0}},
      {"43: K = W div 2, one-pixel lines", 43, 1000, 700, 800, 0, {0, 0, 1, 700, 500, 2, 0}},
      {"43: from the right", 43, 1000, 700, 800, 1, {1000, 0, -1, 700, 500, -2, 0}},
      {"43: W = 1 keeps one pass", 43, 1, 7, 32, 1, {1, 0, -1, 7, 1, -1, 0}},
      {"44: H = 1 keeps one pass", 44, 5, 1, 32, 0, {0, 0, 5, 1, 1, 0, 1}},
      {"47: row 1", 47, 1000, 700, 40, 0, {0, 0, 25, 22, 40, 25, 0}},
      {"47: row 32, second pass", 47, 1000, 700, 40, 31, {-1000, 682, 25, 22, 80, 25, 0}},
      {"52: column 2, second pass", 52, 1000, 700, 40, 1, {32, -700, 32, 18, 80, 0, 17.5}},
      {"53: column 1 from below", 53, 1000, 700, 40, 0, {0, 700, 32, -18, 41, 0, -17.5}},
      {"36: half-even rounding of -47.5", 36, 119, 95, 32, 1, {12, -48, 12, 3, 48, 0, 2.96875}},
      {"36: last column", 36, 1000, 700, 40, 9, {900, -3150, 100, 18, 220, 0, 17.5}},
      {"41: top band from the left", 41, 1000, 700, 40, 0, {0, 0, 26, 70, 40, 25, 0}},
      {"41: bottom band from the left", 41, 1000, 700, 40, 9, {-2250, 630, 26, 70, 94, 25, 0}},
      {"41: first right strip below the window", 41, 1000, 700, 40, 10,
       {1000, 700, -26, 70, 40, -25, 0}},
      {"41: last right strip", 41, 1000, 700, 40, 19, {3250, 70, -26, 70, 94, -25, 0}},
      {"42: from above", 42, 1000, 700, 40, 9, {900, -1575, 100, 19, 94, 0, 17.5}},
      {"42: from below, cy high", 42, 1000, 700, 40, 19, {100, 2275, 100, -18, 94, 0, -17.5}},
      {"57: horizontal lines start one row inside the bottom", 57, 1000, 700, 40, 1,
       {0, 699, 1000, -9, 40, 0, -17.5}},
      {"57: vertical lines back", 57, 1000, 700, 40, 3, {2000, 0, -14, 700, 80, -25, 0}},
      {"59: K from the height", 59, 1000, 60, 40, 0, {999, 0, -17, 60, 30, -1000.0 / 30, 0}},
      {"61: K = 13, 54 high, 131 steps", 61, 1000, 700, 40, 9,
       {900, 7000, 100, -54, 131, 0, -700.0 / 13}},
      {"61: N = 4 gives K = 4", 61, 1000, 700, 4, 0, {0, 0, 100, 175, 4, 0, 175}},
      {"62: row 3 starts two windows out", 62, 1000, 700, 40, 2,
       {-2000, 140, 77, 70, 39, 1000.0 / 13, 0}},
      {"63: K = 10, 25 wide", 63, 1000, 700, 40, 3, {-2925, 0, 25, 700, 40, 100, 0}},
      {"63: H = 20 caps K at 5", 63, 1000, 20, 40, 3, {-2850, 0, 50, 20, 20, 200, 0}},
      {"63: N below 4 keeps one frame per pass", 63, 1000, 700, 2, 3,
       {-2250, 0, 250, 700, 4, 1000, 0}},
      {"64: pass 1", 64, 1000, 700, 40, 1, {0, -682, 1000, 18, 20, 0, 70}},
  };
  for (const Case& c : cases) {
    const StripList strips = unfoldStrips(c.effect - 22, {c.w, c.h}, c.n);
    // The slot is checked against the list length first, so a short list fails this case instead
    // of indexing past the end.
    ASSERT_LT(c.slot, strips.size()) << c.what;
    const FoldArgs& a = strips[c.slot];
    EXPECT_EQ(a.x0, c.args.x0) << c.what;
    EXPECT_EQ(a.y0, c.args.y0) << c.what;
    EXPECT_EQ(a.sizeX, c.args.sizeX) << c.what;
    EXPECT_EQ(a.sizeY, c.args.sizeY) << c.what;
    EXPECT_EQ(a.steps, c.args.steps) << c.what;
    // dx and dy hold fractions such as -1000.0 / 30, so EXPECT_DOUBLE_EQ is used, which tolerates
    // a few units in the last place.
    EXPECT_DOUBLE_EQ(a.dx, c.args.dx) << c.what;
    EXPECT_DOUBLE_EQ(a.dy, c.args.dy) << c.what;
  }
}

// Sizes and frame counts far outside the usual ones stay in range instead of
// overflowing.
TEST(UnfoldStrips, HugeFrameCountSaturates) {
  // Effect 36 has ten strips at 1000 x 700; the last column needs more steps than N (220 at N =
  // 40), so at N = 2e9 it is capped at INT_MAX while the first strip keeps exactly N.
  const StripList strips = unfoldStrips(36 - 22, {1000, 700}, 2'000'000'000);
  ASSERT_EQ(strips.size(), 10);
  EXPECT_EQ(strips[9].steps, INT_MAX);
  EXPECT_EQ(strips[0].steps, 2'000'000'000);
  EXPECT_EQ(unfoldStrips(23 - 22, {1000, 700}, 0)[0].steps, 1);  // N below 1 counts as 1
}

}  // namespace
}  // namespace lantern::trans
