#include <gtest/gtest.h>

#include "core/Fit.h"
#include "media/MoviePanel.h"

namespace lantern::media {
namespace {

TEST(PlaceMoviePanel, Table) {
  struct Case {
    const char* name;
    int mode;
    Rect movie;
    Size screen;
    Rect want;
  };
  const Case cases[] = {
      {"mode 2, fits: one pixel larger, centred", 2, {0, 0, 600, 450}, {1024, 768}, {212, 159, 813, 610}},
      {"mode 4 fits like mode 2", 4, {0, 0, 600, 450}, {1024, 768}, {212, 159, 813, 610}},
      {"mode 1: the whole screen", 1, {0, 0, 600, 450}, {1024, 768}, {0, 0, 1024, 768}},
      {"mode 1, larger movie", 1, {0, 0, 4000, 100}, {1024, 768}, {0, 0, 1024, 768}},
      // FitRect(1024, 768, 601, 451) = 1023 x 768 at 0; one more each way.
      {"mode 0 is fitted even when small", 0, {0, 0, 600, 450}, {1024, 768}, {0, 0, 1024, 769}},
      // FitRect(1024, 768, 2001, 1001) = 1024 x 512 at (0, 128).
      {"mode 2, larger: fitted", 2, {0, 0, 2000, 1000}, {1024, 768}, {0, 128, 1025, 641}},
      {"mode 4, taller than the screen: fitted", 4, {0, 0, 300, 800}, {1024, 768},
       Rect::fromXYWH(FitRect(1024, 768, 301, 801).left, 0, FitRect(1024, 768, 301, 801).width() + 1, 769)},
      // The random offset of a side that fills the screen is 0.
      {"mode 3, exactly screen wide: one pixel wider, left 0", 3, {0, 0, 1024, 300}, {1024, 768},
       {}},
      {"mode 5, larger: fitted, no random room", 5, {0, 0, 2048, 1536}, {1024, 768}, {0, 0, 1024, 768}},
  };
  for (const Case& c : cases) {
    Random rng(3);
    const Rect got = PlaceMoviePanel(c.mode, c.movie, c.screen, rng);
    if (c.mode == 3) {
      EXPECT_EQ(got.left, 0) << c.name;
      EXPECT_EQ(got.width(), 1025) << c.name;
      EXPECT_EQ(got.height(), 301) << c.name;
      EXPECT_TRUE(got.top >= 0 && got.top < 768 - 301) << c.name;
    } else {
      EXPECT_EQ(got, c.want) << c.name;
    }
  }
}

TEST(PlaceMoviePanel, RandomOffsetsComeInTheirOrder) {
  // Fitting movie, mode 3: the top offset is drawn first; fitted movie: the
  // left one. Replaying the generator shows which draw went where.
  const Size screen{1024, 768};
  {
    Random rng(11), replay(11);
    const Rect got = PlaceMoviePanel(3, {0, 0, 200, 100}, screen, rng);
    const int top = replay.below(768 - 101);
    const int left = replay.below(1024 - 201);
    EXPECT_EQ(got, Rect::fromXYWH(left, top, 201, 101));
  }
  {
    Random rng(11), replay(11);
    const Rect got = PlaceMoviePanel(5, {0, 0, 2048, 768}, screen, rng);  // fitted to 1024 x 384
    const int left = replay.below(1024 - 1024);
    const int top = replay.below(768 - 384);
    EXPECT_EQ(got, Rect::fromXYWH(left, top, 1024, 384));
    EXPECT_GT(top, 0);
  }
  // Offsets stay inside the screen over many draws.
  Random rng(5);
  for (int i = 0; i < 500; ++i) {
    const Rect r = PlaceMoviePanel(3, {0, 0, 320, 240}, screen, rng);
    ASSERT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= 1024 && r.bottom <= 768);
  }
}

}  // namespace
}  // namespace lantern::media
