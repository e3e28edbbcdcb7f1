#include <gtest/gtest.h>

#include "show/Filter.h"
#include "show/Placement.h"

namespace lantern {
namespace {

TEST(FitRect, Examples) {
  struct Case { int aw, ah, pw, ph; Rect want; };
  const Case cases[] = {
      {1024, 768, 4000, 1000, {0, 256, 1024, 512}},
      {1024, 768, 400, 300, {0, 0, 1024, 768}},
      {1024, 768, 300, 300, {128, 0, 896, 768}},
      {1920, 1080, 1000, 1000, {420, 0, 1500, 1080}},
      // 3 x 2 into 5 x 5: height 10/3 = 3.33 -> 3, top (5 - 3) div 2 = 1.
      {5, 5, 3, 2, {0, 1, 5, 4}},
      // 2 x 1 into 5 x 5: height 2.5 rounds to even 2.
      {5, 5, 2, 1, {0, 1, 5, 3}},
      // Any zero gives the whole area.
      {800, 600, 0, 10, {0, 0, 800, 600}},
      {800, 600, 10, 0, {0, 0, 800, 600}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FitRect(c.aw, c.ah, c.pw, c.ph), c.want) << c.aw << "x" << c.ah << " " << c.pw << "x" << c.ph;
}

TEST(DestinationRect, FixedModes) {
  Random rng(7);
  struct Case { int mode; Size area, pic; Rect want; };
  const Case cases[] = {
      // Mode 0 uses truncating integers.
      {0, {1024, 768}, {400, 300}, {0, 0, 1024, 768}},
      {0, {1024, 768}, {300, 300}, {128, 0, 896, 768}},
      // q = (1000 * 768) div 1001 = 767: 766 wide, one less than FitRect's 767.
      {0, {1024, 768}, {1000, 1001}, {129, 0, 895, 768}},
      {1, {1024, 768}, {10, 10}, {0, 0, 1024, 768}},
      // Centred unscaled, larger pictures cut equally on both sides.
      {2, {1024, 768}, {100, 50}, {462, 359, 562, 409}},
      {2, {1024, 768}, {2048, 1000}, {-512, -116, 1536, 884}},
      // Shrink if too big: unchanged when it fits, FitRect when one pixel too wide.
      {4, {1024, 768}, {1024, 768}, {0, 0, 1024, 768}},
      {4, {1024, 768}, {1025, 700}, FitRect(1024, 768, 1025, 700)},
      // Random place with a picture the window's size sits at (0, 0).
      {3, {1024, 768}, {1024, 768}, {0, 0, 1024, 768}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(destinationRect(c.mode, c.area, c.pic, rng), c.want) << "mode " << c.mode;
}

TEST(DestinationRect, RandomPlacesStayInRange) {
  Random rng(3);
  const Size area{800, 600};
  for (int n = 0; n < 200; ++n) {
    // Smaller picture: inside the window.
    Rect r = destinationRect(3, area, {300, 200}, rng);
    EXPECT_GE(r.left, 0); EXPECT_LT(r.left, 500);
    EXPECT_GE(r.top, 0); EXPECT_LT(r.top, 400);
    EXPECT_EQ(r.size(), (Size{300, 200}));
    // Larger picture in mode 3: a negative offset shows a random part of it.
    r = destinationRect(3, area, {1000, 900}, rng);
    EXPECT_LE(r.left, 0); EXPECT_GT(r.left, -200);
    EXPECT_LE(r.top, 0); EXPECT_GT(r.top, -300);
    // Mode 5 with a picture too large: fitted, then moved inside the window.
    r = destinationRect(5, area, {1600, 600}, rng);
    EXPECT_EQ(r.size(), (Size{800, 300}));
    EXPECT_EQ(r.left, 0);
    EXPECT_GE(r.top, 0); EXPECT_LE(r.bottom, 600);
    // Other modes act as fitted and moved.
    r = destinationRect(9, area, {100, 100}, rng);
    EXPECT_EQ(r.size(), (Size{600, 600}));
    EXPECT_GE(r.left, 0); EXPECT_LE(r.right, 800);
  }
}

// The size, and but for a random part of a larger picture the part that
// shows, are known before the draws (the decode starts from them): every
// mode, pictures smaller, larger and odd against the window, any seed.
TEST(DestinationRect, SizeDoesNotDependOnTheDraws) {
  const Size area{1024, 768};
  const Size pictures[] = {{300, 200}, {1024, 768}, {1025, 700}, {3001, 17}, {17, 3001}, {999, 1001}, {1, 1}};
  for (int mode = -1; mode <= 6; ++mode)
    for (const Size pic : pictures)
      for (std::uint64_t seed : {1u, 2u, 99u}) {
        Random rng(seed);
        const Rect r = destinationRect(mode, area, pic, rng);
        EXPECT_EQ(r.size(), destinationSize(mode, area, pic)) << "mode " << mode << ", " << pic.width << " x " << pic.height;
        // The part inside the window, when it is known before the draws, is the drawn one.
        if (const std::optional<Rect> seen = shownPartBeforeDraws(mode, area, pic)) {
          EXPECT_EQ(*seen, Rect::fromSize(area).intersected(r).translated(-r.left, -r.top)) << "mode " << mode;
        }
      }
  // Only a random place of a picture larger than the window leaves it open.
  EXPECT_FALSE(shownPartBeforeDraws(3, area, {1025, 700}));
  EXPECT_FALSE(shownPartBeforeDraws(3, area, {300, 769}));
  EXPECT_EQ(shownPartBeforeDraws(3, area, {300, 200}), (Rect{0, 0, 300, 200}));
  EXPECT_EQ(shownPartBeforeDraws(5, area, {3001, 17}), Rect::fromSize(destinationSize(5, area, {3001, 17})));
  EXPECT_EQ(shownPartBeforeDraws(2, area, {2048, 1000}), (Rect{512, 116, 1536, 884}));
}

TEST(EffectiveSizeMode, ItemOverridesSetting) {
  EXPECT_EQ(effectiveSizeMode(-1, 4), 4);
  EXPECT_EQ(effectiveSizeMode(2, 4), 2);
  EXPECT_EQ(effectiveSizeMode(0, 4), 0);
}

TEST(ApplyFilter, GreyValues) {
  struct Case { Pixel in; std::uint8_t grey; };
  const Case cases[] = {
      {0xFF0000FF, 76},  // pure blue: 76.5 -> 76
      {0xFFFF0000, 26},  // pure red: 25.5 -> 26
      {0xFF00FF00, 153},
      {0xFFFFFFFF, 255},
      {0xFF000000, 0},
  };
  for (const Case& c : cases) {
    Bitmap32 b(1, 1, c.in);
    ApplyFilter(b, 2);
    EXPECT_EQ(b.pixel(0, 0), Pixel(c.grey) * 0x010101u) << std::hex << c.in;
  }
}

TEST(ApplyFilter, MirrorAndOtherValues) {
  Bitmap32 b(3, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) b.setPixel(x, y, Pixel(10 * y + x));
  Bitmap32 same = b;
  ApplyFilter(same, 7);
  EXPECT_EQ(same, b);
  ApplyFilter(b, 1);
  EXPECT_EQ(b.pixel(0, 0), 2u);
  EXPECT_EQ(b.pixel(2, 0), 0u);
  EXPECT_EQ(b.pixel(0, 1), 12u);
}

}  // namespace
}  // namespace lantern
