#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "EffectHarness.h"
#include "trans/AlphaBlend.h"

namespace lantern::trans {
namespace {

TEST(AlphaBlend, RoundsEveryByte) {
  struct Case {
    Pixel fg, bg;
    int alpha;
    Pixel out;
  };
  const Case cases[] = {
      {0xFFFFFFFF, 0xFF000000, 209, 0xFFD1D1D1},  // over opaque black: the alpha itself
      {0x00FFFFFF, 0xFF000000, 209, 0x2ED1D1D1},  // alpha is a channel like the others
      {0xFF000000, 0xFFFFFFFF, 128, 0xFF7F7F7F},  // 255 * 127 / 255
      {0xFF0A141E, 0xFF1E140A, 0, 0xFF1E140A},    // alpha 0: the background
      {0xFF0A141E, 0xFF1E140A, 255, 0xFF0A141E},  // alpha 255: the foreground
      {0xFF0A141E, 0xFF1E140A, 300, 0xFF0A141E},  // clamped
      {0xFF010101, 0xFF000000, 128, 0xFF010101},  // 128 / 255 rounds up
      {0xFF010101, 0xFF000000, 127, 0xFF000000},  // 127 / 255 rounds down
  };
  for (const Case& c : cases) {
    for (BlendPath path : {BlendPath::Plain, BlendPath::Fast}) {
      const char* name = path == BlendPath::Fast ? " fast" : " plain";
      Pixel out = 0;
      blendRow(&out, &c.fg, &c.bg, 1, c.alpha, path);
      EXPECT_EQ(out, c.out) << std::hex << c.fg << " over " << c.bg << std::dec << " a=" << c.alpha
                            << name;
      out = 0;
      blendRowOverColor(&out, &c.fg, c.bg, 1, c.alpha, path);
      EXPECT_EQ(out, c.out) << std::hex << c.fg << " over colour " << c.bg << name;
    }
  }
}

// Every (fg, bg, alpha) byte triple, through both paths.
TEST(AlphaBlend, FastEqualsPlainOnEveryByteValue) {
  std::vector<Pixel> fg(256 * 256), bg(256 * 256), plain(fg.size()), fast(fg.size());
  for (int f = 0; f < 256; ++f)
    for (int b = 0; b < 256; ++b) {
      fg[std::size_t(f * 256 + b)] = Pixel(f) * 0x01010101u;
      bg[std::size_t(f * 256 + b)] = Pixel(b) * 0x01010101u;
    }
  for (int a = 0; a < 256; ++a) {
    blendRow(plain.data(), fg.data(), bg.data(), fg.size(), a, BlendPath::Plain);
    blendRow(fast.data(), fg.data(), bg.data(), fg.size(), a, BlendPath::Fast);
    ASSERT_EQ(plain, fast) << "alpha " << a;
  }
}

// Random pictures of awkward widths (vector tails, backdrop chunks), in place
// and not, over a picture and over a colour.
TEST(AlphaBlend, FastEqualsPlainOnRandomPictures) {
  std::mt19937 rng(20261216);
  for (int round = 0; round < 40; ++round) {
    const int w = 1 + int(rng() % (round < 30 ? 70 : 700)), h = 1 + int(rng() % 5);
    const int a = int(rng() % 256);
    const Pixel colour = Pixel(rng());
    SCOPED_TRACE(::testing::Message() << "round " << round << " " << w << "x" << h << " a=" << a);
    Bitmap32 fg(w, h), bg(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        fg.setPixel(x, y, Pixel(rng()));
        bg.setPixel(x, y, Pixel(rng()));
      }
    Bitmap32 plain(w, h), fast(w, h);
    blendPictures(plain, fg, bg, a, BlendPath::Plain);
    blendPictures(fast, fg, bg, a, BlendPath::Fast);
    EXPECT_TRUE(plain == fast);
    Bitmap32 inPlace;
    inPlace.assign(bg);
    blendPictures(inPlace, fg, inPlace, a, BlendPath::Fast);
    EXPECT_TRUE(inPlace == plain);

    blendPictureOverColor(plain, fg, colour, a, BlendPath::Plain);
    blendPictureOverColor(fast, fg, colour, a, BlendPath::Fast);
    EXPECT_TRUE(plain == fast);
    inPlace.assign(fg);
    blendPictureOverColor(inPlace, inPlace, colour, a, BlendPath::Fast);
    EXPECT_TRUE(inPlace == plain);
  }
}

// Frames of a fade between uniform pictures: the colour of each frame.
std::vector<Pixel> fadeFrames(int effect, int n, Pixel newColor, testing::EffectHarness& h) {
  std::vector<Pixel> colours;
  const Bitmap32 pic(h.screen.width(), h.screen.height(), newColor);
  auto ctx = EffectContext({h.target, h.invoker, h.flags, h.clock, h.random, n, 9,
                            [&](const RepaintRecord& r) {
                              h.repaints.push_back(r);
                              if (r.frame == 0) return;
                              EXPECT_EQ(r.source, PictureSource::Work);
                              EXPECT_EQ(r.destRect, h.screen.rect());
                              colours.push_back(h.screen.pixel(h.screen.width() - 1, 0));
                            }, {}},
                           pic);
  executeEffect(ctx, effect);
  EXPECT_EQ(h.screen, pic);
  return colours;
}

TEST(FadeEffect, CrossfadeAlphaSteps) {
  struct Case {
    int n, frames, firstAlpha, lastAlpha;
  };
  // d = 765 div N (at least 1); frames m = d, 2d, ... below 255.
  for (Case c : {Case{32, 11, 23, 253}, {800, 254, 1, 254}, {4, 1, 191, 191}, {1, 0, 0, 0},
                 {3, 0, 0, 0}, {6, 2, 127, 254}}) {
    SCOPED_TRACE(c.n);
    // Black to white: every channel equals the frame's alpha, and the frames
    // are opaque even though the old picture was not.
    testing::EffectHarness h(5, 3, 0x00000000);
    const auto colours = fadeFrames(115, c.n, 0xFFFFFFFF, h);
    ASSERT_EQ(int(colours.size()), c.frames);
    const int d = c.frames ? c.firstAlpha : 0;
    for (int k = 0; k < c.frames; ++k) EXPECT_EQ(colours[std::size_t(k)], 0xFF000000u | Pixel(d * (k + 1)) * 0x010101u);
    if (c.frames) {
      EXPECT_EQ(colours.back() & 0xFF, Pixel(c.lastAlpha));
    }
    // A wait follows every frame, the last included.
    EXPECT_EQ(h.clock.tickCount(), std::uint32_t(c.frames * 9));
  }
}

TEST(FadeEffect, FadeToBlackDarkensOldThenBrightensNew) {
  testing::EffectHarness h(4, 4, 0xFFFF0000);  // old red
  const auto colours = fadeFrames(116, 32, 0xFF00FF00, h);  // new green
  const std::vector<Pixel> want = {
      0xFFD10000, 0xFFA30000, 0xFF750000, 0xFF470000, 0xFF190000,  // red at 209 .. 25
      0xFF001600, 0xFF004400, 0xFF007200, 0xFF00A000, 0xFF00CE00, 0xFF00FC00,  // green 22 .. 252
  };
  EXPECT_EQ(colours, want);
}

TEST(FadeEffect, FadeToBlackShowsPlainBlackAtTheTurn) {
  // N = 6: d = 127, so the first frame is the turn m = 127, where the new
  // picture's alpha 0 leaves plain black, and the second the new one at 254.
  testing::EffectHarness h(2, 2, 0xFFFFFFFF);
  const auto colours = fadeFrames(116, 6, 0xFFFFFFFF, h);
  EXPECT_EQ(colours, (std::vector<Pixel>{0xFF000000, 0xFFFEFEFE}));
}

}  // namespace
}  // namespace lantern::trans
