#include <gtest/gtest.h>

#include <set>

#include "core/Color.h"
#include "core/Rounding.h"
#include "show/Background.h"

namespace lantern {
namespace {

constexpr std::uint32_t kRed = 0x000000FF;   // 0x00BBGGRR
constexpr std::uint32_t kBlue = 0x00FF0000;
const Pixel kRedPx = Color32::fromColorRef(kRed).pixel();
const Pixel kBluePx = Color32::fromColorRef(kBlue).pixel();

// Within a few colour steps of the expected colour (degenerate last shapes
// leave the exact end colour to a pixel or none).
::testing::AssertionResult near(Pixel got, Pixel want, int tolerance = 6) {
  const Color32 a = Color32::fromPixel(got), b = Color32::fromPixel(want);
  if (std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
      std::abs(a.b - b.b) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << std::hex << got << " is not near " << want;
}

Bitmap32 painted(int style, int w, int h, std::uint32_t c1 = kRed, std::uint32_t c2 = kBlue) {
  Bitmap32 b(w, h, 0xFF00FF00);
  PaintBackground(b, style, c1, c2, {0, 0, w, h});
  return b;
}

TEST(ColourStep, EndsAreExactAndStepsStayBetween) {
  EXPECT_EQ(colourStep(kRed, kBlue, 0, 255), kRedPx);
  EXPECT_EQ(colourStep(kRed, kBlue, 255, 255), kBluePx);
  // Half way: MulDiv(128, -255, 255) = -128 rounds half away from zero.
  EXPECT_EQ(colourStep(0x00000000, 0x00FFFFFF, 1, 2), 0xFF808080u);
  EXPECT_EQ(colourStep(0x00FFFFFF, 0x00000000, 1, 2), 0xFF7F7F7Fu);
  // A divisor of 0 (one-pixel-high area in style 5) is colour 1, not colour 1 minus one.
  EXPECT_EQ(colourStep(0x00000000, 0x00FFFFFF, 0, 0), 0xFF000000u);
}

TEST(PaintBackground, EqualColoursGiveAUniformAreaInEveryStyle) {
  // Painting a different pattern first leaves the scratch picture full of
  // other colours, so any pixel a style misses would show.
  for (int style = 0; style <= 9; ++style) {
    for (Size s : {Size{97, 61}, Size{64, 64}, Size{300, 7}, Size{1, 1}, Size{2, 300}}) {
      painted(1 + style % 8, s.width, s.height, 0x00123456, 0x00ABCDEF);
      const Bitmap32 b = painted(style, s.width, s.height, 0x00336699, 0x00336699);
      EXPECT_EQ(b, Bitmap32(s.width, s.height, Color32::fromColorRef(0x00336699).pixel()))
          << "style " << style << " " << s.width << "x" << s.height;
    }
  }
}

TEST(PaintBackground, BandsRunFromColour1ToColour2) {
  const Bitmap32 h = painted(1, 40, 512);
  EXPECT_EQ(h.pixel(20, 0), kRedPx);
  EXPECT_EQ(h.pixel(20, 511), kBluePx);
  const Bitmap32 v = painted(2, 512, 40);
  EXPECT_EQ(v.pixel(0, 20), kRedPx);
  EXPECT_EQ(v.pixel(511, 20), kBluePx);
  // Less than 256 rows: each row keeps the last band over it, so only some steps show.
  const Bitmap32 few = painted(1, 4, 10);
  std::set<Pixel> colours;
  for (int y = 0; y < 10; ++y) colours.insert(few.pixel(0, y));
  EXPECT_EQ(colours.size(), 10u);
  EXPECT_TRUE(near(few.pixel(0, 0), kRedPx, 40));
  EXPECT_NE(few.pixel(0, 9), kBluePx);  // the last bands are empty
  EXPECT_TRUE(near(few.pixel(0, 9), kBluePx, 40));
}

TEST(PaintBackground, Style5MiddleRows) {
  // Even height: the two middle rows both end with colour 2.
  const Bitmap32 even = painted(5, 8, 10);
  EXPECT_EQ(even.pixel(3, 0), kRedPx);
  EXPECT_EQ(even.pixel(3, 9), kRedPx);
  EXPECT_EQ(even.pixel(3, 4), kBluePx);
  EXPECT_EQ(even.pixel(3, 5), kBluePx);
  EXPECT_NE(even.pixel(3, 3), kBluePx);
  EXPECT_EQ(even.pixel(3, 3), even.pixel(3, 6));
  // Odd height: only the middle row has colour 2; its neighbours the step before.
  const Bitmap32 odd = painted(5, 8, 11);
  EXPECT_EQ(odd.pixel(3, 5), kBluePx);
  EXPECT_EQ(odd.pixel(3, 4), colourStep(kRed, kBlue, 4, 5));
  EXPECT_EQ(odd.pixel(3, 6), colourStep(kRed, kBlue, 4, 5));
  // Style 6 does the same across the width.
  const Bitmap32 cols = painted(6, 10, 3);
  EXPECT_EQ(cols.pixel(4, 1), kBluePx);
  EXPECT_EQ(cols.pixel(5, 1), kBluePx);
  EXPECT_EQ(cols.pixel(0, 1), kRedPx);
}

TEST(PaintBackground, Style3IsCentredOffTheMiddle) {
  const int W = 400, H = 300;
  const Bitmap32 b = painted(3, W, H);
  EXPECT_TRUE(near(b.pixel(0, 0), kRedPx, 25));  // the first ellipses cover the corners
  EXPECT_TRUE(near(b.pixel(W - 1, H - 1), kRedPx, 25));
  // The innermost ellipse lies around (W/2 + 2, H/2 + 2): find the colour-2 pixels.
  long sx = 0, sy = 0, n = 0;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      if (b.pixel(x, y) == kBluePx) sx += x, sy += y, ++n;
  ASSERT_GT(n, 0);
  EXPECT_NEAR(double(sx) / n + 0.5, W / 2 + 2, 1.0);
  EXPECT_NEAR(double(sy) / n + 0.5, H / 2 + 2, 1.0);
}

TEST(PaintBackground, ConcentricAndDiagonalStyles) {
  const int W = 510, H = 256;
  const Bitmap32 r = painted(4, W, H);
  EXPECT_EQ(r.pixel(0, 100), kRedPx);
  EXPECT_TRUE(near(r.pixel(W / 2, H / 2), kBluePx));
  const Bitmap32 q = painted(8, W, H);
  EXPECT_EQ(q.pixel(0, 0), kRedPx);
  EXPECT_EQ(q.pixel(W - 1, H - 1), kRedPx);
  EXPECT_TRUE(near(q.pixel(W / 2, H / 2 - 1), kBluePx));  // on the rising diagonal
  const Bitmap32 f = painted(7, W, H);
  // Colour 1 toward the top-left and bottom-right corners, colour 2 toward the others.
  EXPECT_TRUE(near(f.pixel(1, 2), kRedPx));
  EXPECT_TRUE(near(f.pixel(W - 2, H - 3), kRedPx));
  EXPECT_TRUE(near(f.pixel(W - 3, 1), kBluePx));
  EXPECT_TRUE(near(f.pixel(2, H - 2), kBluePx));
}

// The centre of pixel (x, y) lies in the closed triangle abc.
bool centreInTriangle(Point a, Point b, Point c, int x, int y) {
  const auto side = [&](Point p, Point q) {
    return std::int64_t(2 * q.x - 2 * p.x) * (2 * y + 1 - 2 * p.y) -
           std::int64_t(2 * q.y - 2 * p.y) * (2 * x + 1 - 2 * p.x);
  };
  const std::int64_t s1 = side(a, b), s2 = side(b, c), s3 = side(c, a);
  return (s1 >= 0 && s2 >= 0 && s3 >= 0) || (s1 <= 0 && s2 <= 0 && s3 <= 0);
}

TEST(PaintBackground, Style7FansMeetWithoutGaps) {
  // Black to white: triangle i of each fan is grey level i, so a black pixel
  // belongs to a first triangle or is a pixel that neighbouring triangles
  // both left to the colour-1 fill.
  const Pixel black = Color32::fromColorRef(0).pixel();
  for (Size s :
       {Size{800, 600}, Size{1366, 768}, Size{1680, 1050}, Size{1024, 768}, Size{97, 61}}) {
    const int W = s.width, H = s.height;
    const Bitmap32 b = painted(7, W, H, 0x00000000, 0x00FFFFFF);
    const Point c{W / 2, H / 2};
    const int x1 = mulDiv(1, W, 255), y1 = mulDiv(1, H, 255);
    const Point first[4][2] = {
        {{0, 0}, {0, y1}}, {{W, H}, {W, H - y1}}, {{0, 0}, {x1, 0}}, {{W, H}, {W - x1, H}}};
    int gaps = 0;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        if (b.pixel(x, y) != black) continue;
        bool inFirst = false;
        for (const auto& t : first) inFirst = inFirst || centreInTriangle(c, t[0], t[1], x, y);
        if (!inFirst && gaps++ < 3) ADD_FAILURE() << "colour 1 at " << x << "," << y;
      }
    EXPECT_EQ(gaps, 0) << W << "x" << H;
  }
}

TEST(PaintBackground, StyleOutsideRangeFillsColour1AndAreaIsClipped) {
  for (int style : {0, 9, -3, 1000})
    EXPECT_EQ(painted(style, 7, 5), Bitmap32(7, 5, kRedPx)) << style;
  // An area larger than the canvas paints the canvas; an empty area paints nothing.
  Bitmap32 small(10, 10, 0xFF00FF00);
  PaintBackground(small, 4, kRed, kRed, {0, 0, 50, 50});
  EXPECT_EQ(small, Bitmap32(10, 10, kRedPx));
  Bitmap32 same(10, 10, 0xFF00FF00);
  PaintBackground(same, 4, kRed, kRed, {0, 0, 0, 10});
  EXPECT_EQ(same, Bitmap32(10, 10, 0xFF00FF00));
}

TEST(DrawBackgroundPicture, Modes) {
  const Pixel bg = 0xFF000000, pic = 0xFFFFFFFF;
  // Centre mode, picture one pixel wider than the area: unscaled at x = 0, last column cut.
  Bitmap32 wide(10, 10, bg);
  Bitmap32 p(11, 4, pic);
  p.setPixel(10, 0, 0xFFFF0000);
  DrawBackgroundPicture(wide, 10, 10, 2, p);
  EXPECT_EQ(wide.pixel(0, 3), pic);
  EXPECT_EQ(wide.pixel(9, 3), pic);
  EXPECT_EQ(wide.pixel(0, 2), bg);
  EXPECT_EQ(wide.pixel(0, 7), bg);
  // Centre mode, picture too large both ways: fitted, aspect kept.
  Bitmap32 fit(10, 10, bg);
  DrawBackgroundPicture(fit, 10, 10, 5, Bitmap32(40, 20, pic));
  EXPECT_EQ(fit.pixel(5, 1), bg);  // 10 x 5 at top (10 - 5) div 2 = 2
  EXPECT_EQ(fit.pixel(5, 2), pic);
  EXPECT_EQ(fit.pixel(5, 6), pic);
  EXPECT_EQ(fit.pixel(5, 7), bg);
  // Stretch mode enlarges a small picture.
  Bitmap32 st(10, 10, bg);
  DrawBackgroundPicture(st, 10, 10, 1, Bitmap32(2, 2, pic));
  EXPECT_EQ(st, Bitmap32(10, 10, pic));
  // Tile mode repeats the picture; a larger picture is drawn once, clipped.
  Bitmap32 tile(10, 10, bg);
  Bitmap32 t(4, 4, bg);
  t.setPixel(0, 0, pic);
  DrawBackgroundPicture(tile, 10, 10, 0, t);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x)
      EXPECT_EQ(tile.pixel(x, y), (x % 4 == 0 && y % 4 == 0) ? pic : bg) << x << "," << y;
  Bitmap32 big(10, 10, bg);
  DrawBackgroundPicture(big, 10, 10, 0, Bitmap32(30, 30, pic));
  EXPECT_EQ(big, Bitmap32(10, 10, pic));
  // Tile mode with an empty picture draws nothing (and does not loop).
  Bitmap32 none(10, 10, bg);
  DrawBackgroundPicture(none, 10, 10, 0, Bitmap32());
  EXPECT_EQ(none, Bitmap32(10, 10, bg));
}

TEST(DrawBackgroundPicture, PicturesDecodedSmallerLandWhereTheWholeOneWould) {
  struct Case { int mode; Size own; Size drawn; };
  const Case cases[] = {
      {1, {14000, 14000}, {1080, 1080}},  // stretched: fitted
      {2, {14000, 14000}, {1080, 1080}},  // centre, too large: fitted like stretch
      {2, {800, 600}, {}},                // centre, fits: unscaled, decoded whole
      {0, {14000, 14000}, {}},            // tiles are unscaled
      {1, {100, 50}, {1920, 960}},        // enlarged
  };
  for (const Case& c : cases)
    EXPECT_EQ(backgroundDrawnSize(1920, 1080, c.mode, c.own), c.drawn) << c.mode;
  // A 40 x 20 picture decoded at 10 x 5 and drawn as 40 x 20 in centre mode:
  // fitted exactly like the whole picture.
  const Pixel bg = 0xFF000000, pic = 0xFFFFFFFF;
  Bitmap32 whole(10, 10, bg), small(10, 10, bg);
  DrawBackgroundPicture(whole, 10, 10, 2, Bitmap32(40, 20, pic));
  DrawBackgroundPicture(small, 10, 10, 2, Bitmap32(10, 5, pic), {40, 20});
  EXPECT_EQ(small, whole);
}

TEST(RandomBackground, Ranges) {
  Random rng(5);
  std::set<int> styles;
  for (int i = 0; i < 500; ++i) {
    styles.insert(randomBackStyle(rng));
    EXPECT_EQ(randomColorRef(rng) & 0xFF000000u, 0u);
  }
  EXPECT_EQ(styles, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8}));
}

}  // namespace
}  // namespace lantern
