#include <gtest/gtest.h>

#include "show/Blend.h"

namespace lantern {
namespace {

constexpr Pixel kBackground = 0xFF102030;
constexpr Pixel kPicture = 0xFFC08040;

TEST(BlendPicture, HalfWhiteMaskShowsOnlyTheLeftHalf) {
  Bitmap32 target(64, 32, kBackground);
  const Bitmap32 picture(16, 8, kPicture);
  Bitmap32 mask(4, 2, 0xFF000000);  // left half white, right half black
  for (int y = 0; y < 2; ++y) {
    mask.setPixel(0, y, 0xFFFFFFFF);
    mask.setPixel(1, y, 0xFFFFFFFF);
  }
  const Rect r{8, 4, 56, 28};
  BlendPicture(picture, target, r, &mask);
  // Away from the soft middle edge: picture on the left, background on the right.
  for (int y = r.top; y < r.bottom; ++y) {
    EXPECT_EQ(target.pixel(r.left, y), kPicture);
    EXPECT_EQ(target.pixel(r.left + 10, y), kPicture);
    EXPECT_EQ(target.pixel(r.right - 1, y), kBackground);
    EXPECT_EQ(target.pixel(r.right - 10, y), kBackground);
  }
  // Outside the rectangle nothing changes.
  EXPECT_EQ(target.pixel(r.left - 1, 10), kBackground);
  EXPECT_EQ(target.pixel(10, r.top - 1), kBackground);
  EXPECT_EQ(target.pixel(10, r.bottom), kBackground);
}

TEST(BlendPicture, MaskOpacityAndEmptyMask) {
  Bitmap32 target(10, 10, 0xFF000000);
  const Bitmap32 picture(5, 5, 0xFFFFFFFF);
  Bitmap32 grey(3, 3, 0xFF808080);
  BlendPicture(picture, target, {0, 0, 10, 10}, &grey);
  const unsigned v = target.pixel(5, 5) & 0xFF;
  EXPECT_NEAR(int(v), 128, 1);
  // A mask with alpha draws over black: its premultiplied blue is the opacity.
  Bitmap32 t2(4, 4, 0xFF000000);
  Bitmap32 zeroAlpha(2, 2, 0x00000000);
  BlendPicture(picture, t2, {0, 0, 4, 4}, &zeroAlpha);
  EXPECT_EQ(t2, Bitmap32(4, 4, 0xFF000000));
  // An empty mask hides the picture entirely.
  Bitmap32 t3(4, 4, kBackground);
  const Bitmap32 empty;
  BlendPicture(picture, t3, {0, 0, 4, 4}, &empty);
  EXPECT_EQ(t3, Bitmap32(4, 4, kBackground));
}

TEST(BlendPicture, BilinearScalingAndClipping) {
  // Two columns, black and white, stretched to 8: a smooth ramp, monotonic.
  Bitmap32 picture(2, 1);
  picture.setPixel(0, 0, 0xFF000000);
  picture.setPixel(1, 0, 0xFFFFFFFF);
  Bitmap32 target(8, 1, 0xFF00FF00);
  BlendPicture(picture, target, {0, 0, 8, 1});
  EXPECT_EQ(target.pixel(0, 0), 0xFF000000u);
  EXPECT_EQ(target.pixel(7, 0), 0xFFFFFFFFu);
  for (int x = 1; x < 8; ++x) EXPECT_GE(target.pixel(x, 0) & 0xFF, target.pixel(x - 1, 0) & 0xFF);
  EXPECT_GT(target.pixel(3, 0) & 0xFF, 0u);
  EXPECT_LT(target.pixel(3, 0) & 0xFF, 255u);

  // A rectangle hanging over every edge is clipped; an empty one draws nothing.
  Bitmap32 t(10, 10, kBackground);
  BlendPicture(Bitmap32(3, 3, kPicture), t, {-20, -20, 30, 30});
  EXPECT_EQ(t, Bitmap32(10, 10, kPicture));
  Bitmap32 u(10, 10, kBackground);
  BlendPicture(Bitmap32(3, 3, kPicture), u, {5, 5, 5, 9});
  BlendPicture(Bitmap32(), u, {0, 0, 10, 10});
  EXPECT_EQ(u, Bitmap32(10, 10, kBackground));
}

// Pixels of every kind, alpha included, each unlike its neighbours.
Bitmap32 patterned(int w, int h) {
  Bitmap32 b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.setPixel(x, y, 0x9E3779B9u * Pixel(y * w + x + 1));
  return b;
}

Pixel opaque(Pixel p) { return 0xFF000000u | p; }

// Drawn at its own size, a picture (or the part of one that is held) is
// copied pixel for pixel and made opaque, wherever the draw is clipped;
// outside the draw the target keeps its pixels.
TEST(BlendPicture, AtItsOwnSizeIsAnOpaqueCopy) {
  struct Case {
    const char* what;
    Size target;
    Rect rect;        // where the whole picture is drawn
    Size whole;       // the whole picture
    Rect held;        // the part held, in the whole picture
  };
  const Case cases[] = {
      {"inside", {20, 12}, {3, 2, 16, 11}, {13, 9}, {0, 0, 13, 9}},
      {"over every edge", {10, 8}, {-4, -3, 12, 10}, {16, 13}, {0, 0, 16, 13}},
      {"a part of a larger picture", {6, 4}, {-3, -2, 9, 8}, {12, 10}, {3, 2, 9, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PicturePart part{patterned(c.held.width(), c.held.height()), {c.held.left, c.held.top}, c.whole};
    Bitmap32 target(c.target.width, c.target.height, kBackground);
    BlendPicture(part, target, c.rect);
    for (int y = 0; y < c.target.height; ++y)
      for (int x = 0; x < c.target.width; ++x) {
        const Point p{x - c.rect.left - c.held.left, y - c.rect.top - c.held.top};
        const bool drawn = c.rect.contains({x, y});
        ASSERT_EQ(target.pixel(x, y), drawn ? opaque(part.pixels.pixel(p.x, p.y)) : kBackground) << x << "," << y;
      }
  }
}

// Drawn twice as high (or twice as wide) as it is, the first and last rows
// (columns) are the picture's own; those between mix its two rows (columns)
// by a quarter and three quarters (the bilinear rule).
TEST(BlendPicture, StretchedTwiceTheInBetweenPixelsAreMixed) {
  auto mix = [](Pixel a, Pixel b, unsigned w) {
    Pixel out = 0xFF000000u;
    for (int shift : {0, 8, 16})
      out |= ((((a >> shift) & 0xFF) * (256 - w) + ((b >> shift) & 0xFF) * w) >> 8) << shift;
    return out;
  };
  for (const bool wide : {false, true}) {
    SCOPED_TRACE(wide ? "twice as wide" : "twice as high");
    const Bitmap32 picture = wide ? patterned(2, 3) : patterned(3, 2);
    Bitmap32 target(wide ? 4 : 3, wide ? 3 : 4, kBackground);
    BlendPicture(picture, target, target.rect());
    for (int k = 0; k < 3; ++k) {
      auto source = [&](int i) { return wide ? picture.pixel(i, k) : picture.pixel(k, i); };
      auto drawn = [&](int i) { return wide ? target.pixel(i, k) : target.pixel(k, i); };
      EXPECT_EQ(drawn(0), opaque(source(0)));
      EXPECT_EQ(drawn(1), mix(source(0), source(1), 64));
      EXPECT_EQ(drawn(2), mix(source(0), source(1), 192));
      EXPECT_EQ(drawn(3), opaque(source(1)));
    }
  }
}

TEST(StretchDrawSmooth, StaysInsideTheArea) {
  Bitmap32 canvas(20, 20, kBackground);
  StretchDrawSmooth(Bitmap32(4, 4, kPicture), canvas, {0, 0, 20, 20}, 10, 5);
  EXPECT_EQ(canvas.pixel(9, 4), kPicture);
  EXPECT_EQ(canvas.pixel(10, 4), kBackground);
  EXPECT_EQ(canvas.pixel(9, 5), kBackground);
  Bitmap32 untouched(20, 20, kBackground);
  StretchDrawSmooth(Bitmap32(4, 4, kPicture), untouched, {0, 0, 20, 20}, 0, 5);
  EXPECT_EQ(untouched, Bitmap32(20, 20, kBackground));
}

TEST(DrawUnscaled, HonoursTransparency) {
  Bitmap32 canvas(4, 1, 0xFF0000FF);
  Bitmap32 pic(4, 1);
  pic.setPixel(0, 0, 0xFFFF0000);  // opaque red
  pic.setPixel(1, 0, 0x00000000);  // transparent
  pic.setPixel(2, 0, 0x80800000);  // half red, premultiplied
  pic.setPixel(3, 0, 0xFF00FF00);
  drawUnscaled(pic, canvas, {0, 0}, {3, 1});
  EXPECT_EQ(canvas.pixel(0, 0), 0xFFFF0000u);
  EXPECT_EQ(canvas.pixel(1, 0), 0xFF0000FFu);
  const Pixel half = canvas.pixel(2, 0);
  EXPECT_EQ(half >> 24, 0xFFu);
  EXPECT_NEAR(int((half >> 16) & 0xFF), 128, 1);
  EXPECT_NEAR(int(half & 0xFF), 127, 1);
  EXPECT_EQ(canvas.pixel(3, 0), 0xFF0000FFu);  // outside the clip area
}

TEST(Premultiply, Row) {
  // 229 * 152 / 255 = 136.502 comes out 136, as Qt rounds it.
  Pixel row[] = {0xFFFFFFFF, 0x00FFFFFF, 0x80FF0000, 0x98E50000};
  premultiplyRow(row, 4);
  EXPECT_EQ(row[0], 0xFFFFFFFFu);
  EXPECT_EQ(row[1], 0u);
  EXPECT_EQ(row[2], 0x80800000u);
  EXPECT_EQ(row[3], 0x98880000u);
}

}  // namespace
}  // namespace lantern
