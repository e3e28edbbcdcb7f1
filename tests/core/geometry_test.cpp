/*
 * Checks the small geometry helpers: rounding, rectangle clipping, colour byte order, copying and
 * stretching between bitmaps, and Bitmap32 size limits. Each test uses fixed values, so every
 * expected result can be worked out by hand.
 */
#include <gtest/gtest.h>

#include "core/Blit.h"
#include "core/Color.h"
#include "core/Rect.h"
#include "core/Rounding.h"

namespace lantern {
namespace {

TEST(Rounding, HalvesGoToEven) {
  struct Case { double in; int out; };
  for (Case c : {Case{0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {2.4999, 2}, {2.5001, 3}})
    EXPECT_EQ(roundEven(c.in), c.out) << c.in;
}

// Half-way quotients round away from zero in both signs; 255·100/1080 is 23.6, giving 24, and a
// zero divisor yields -1.
TEST(Rounding, MulDivRoundsHalfAway) {
  EXPECT_EQ(mulDiv(5, 1, 2), 3);
  EXPECT_EQ(mulDiv(-5, 1, 2), -3);
  EXPECT_EQ(mulDiv(255, 100, 1080), 24);
  EXPECT_EQ(mulDiv(1, 1, 0), -1);
}

TEST(Rect, ClipAndNormalize) {
  EXPECT_EQ((Rect{-5, -5, 20, 30}.clippedTo({10, 10})), (Rect{0, 0, 10, 10}));
  EXPECT_TRUE((Rect{20, 0, 30, 5}.clippedTo({10, 10})).isEmpty());
  EXPECT_EQ((Rect{5, 7, 1, 2}.normalized()), (Rect{1, 2, 5, 7}));
}

TEST(Color, PayloadColourConvertsToPixel) {
  // 0x00BBGGRR: pure red in the payload is 0x000000FF.
  EXPECT_EQ(Color32::fromColorRef(0x000000FF).pixel(), 0xFFFF0000u);
  EXPECT_EQ(Color32::fromColorRef(0x00FF0000).pixel(), 0xFF0000FFu);
  EXPECT_EQ(Color32::fromColorRef(0x00123456).colorRef(), 0x00123456u);
}

// Each pixel holds y*1000 + x, so a copied value names its source coordinates.
Bitmap32 numbered(int w, int h) {
  Bitmap32 b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.setPixel(x, y, Pixel(y * 1000 + x));
  return b;
}

TEST(Blit, CopyClipsToBothPictures) {
  Bitmap32 src = numbered(8, 8);
  Bitmap32 dst(4, 4, 0);
  copyRect(dst, {-2, -1}, src, {1, 1, 6, 6});
  // dst (0,0) receives src (3,2)
  EXPECT_EQ(dst.pixel(0, 0), 2003u);
  EXPECT_EQ(dst.pixel(2, 3), 5005u);
  EXPECT_EQ(dst.pixel(3, 3), 0u);  // src column 6 lies outside the rect
}

TEST(Blit, StretchAndEmpty) {
  Bitmap32 src = numbered(4, 1);
  Bitmap32 dst(8, 2, 0);
  // Four source columns spread over eight, so destination column 7 reads source column 3 on every
  // row.
  blit(dst, {0, 0, 8, 2}, src, {0, 0, 4, 1});
  EXPECT_EQ(dst.pixel(0, 1), 0u);
  EXPECT_EQ(dst.pixel(7, 1), 3u);
  Bitmap32 before = dst;
  blit(dst, {3, 0, 3, 2}, src, {0, 0, 0, 1});
  blit(dst, {5, 0, 2, 2}, src, {0, 0, 4, 1});  // inverted: nothing
  EXPECT_EQ(dst, before);
}

// 2^20 by 2^20 pixels is refused by resize, as is a negative width.
TEST(Bitmap32, RefusesHugeSizes) {
  Bitmap32 b;
  EXPECT_THROW(b.resize(1 << 20, 1 << 20), std::length_error);
  EXPECT_THROW(b.resize(-1, 5), std::length_error);
}

}  // namespace
}  // namespace lantern
