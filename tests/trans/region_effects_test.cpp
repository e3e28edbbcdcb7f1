// Effects 65..100: frame counts and pacing, the repaints they ask for, and
// what the screen shows at the frames where the shape is easy to state.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

#include "EffectHarness.h"
#include "trans/EffectDispatch.h"
#include "trans/RegionReveal.h"

namespace lantern::trans {
namespace {

constexpr Pixel kOld = 0xFF000000;
constexpr Pixel kNew = 0xFFFFFFFF;
constexpr int kInterval = 9;

// A context on the harness whose repaints go to observer (and are not recorded).
trans::EffectContext contextWith(testing::EffectHarness& h, const Bitmap32& picture, int n,
                                 RepaintObserver observer) {
  return trans::EffectContext(
      {.target = h.target, .invoker = h.invoker, .flags = h.flags, .clock = h.clock,
       .random = h.random, .frameCount = n, .frameInterval = kInterval,
       .observer = std::move(observer), .frameEnded = {}},
      picture);
}

// Runs the family routine of effect alone (no final repaint), old black and
// new white; onRepaint sees the screen after every repaint.
struct FamilyRun {
  testing::EffectHarness h;
  Bitmap32 picture;

  FamilyRun(int w, int h_) : h(w, h_, kOld), picture(w, h_, kNew) {}
  void run(int effect, int n, std::function<void(const RepaintRecord&, const Bitmap32&)> onRepaint = {}) {
    auto ctx = contextWith(h, picture, n, [&](const RepaintRecord& r) {
      h.repaints.push_back(r);
      if (onRepaint) onRepaint(r, h.screen);
    });
    runFamilyRoutine(ctx, effect);
  }
  [[nodiscard]] double shareOld() const {
    std::int64_t old = 0;
    for (int y = 0; y < h.screen.height(); ++y)
      for (int x = 0; x < h.screen.width(); ++x) old += h.screen.pixel(x, y) == kOld;
    return double(old) / double(h.screen.pixelCount());
  }
};

TEST(RegionEffects, FrameCountsAndAWaitAfterEveryFrame) {
  struct Case {
    int effect, w, h, n, frames;
  };
  const Case cases[] = {
      {65, 8, 8, 4, 3},   {66, 8, 8, 4, 3},   {67, 8, 8, 4, 3},   {68, 8, 8, 4, 3},
      {65, 8, 8, 1, 0},                                            // N - 1 frames
      {69, 1024, 64, 400, 256}, {69, 1280, 8, 1280, 640},         // d = 2, d = 1
      {69, 1, 1, 4, 0},   {70, 1024, 64, 400, 256}, {70, 40, 30, 8, 4},
      {71, 64, 48, 32, 23}, {72, 64, 48, 32, 23},                   // i = 0..22
      {73, 64, 48, 32, 50}, {74, 64, 48, 32, 50}, {75, 64, 48, 32, 50}, {76, 64, 48, 32, 50},
      {77, 16, 16, 32, 33}, {83, 16, 16, 4, 5},   {95, 16, 16, 4, 5},
      {87, 64, 48, 32, 18},                                        // M + 2
      {87, 64, 48, 1, 3},
      {96, 20, 10, 32, 10}, {97, 20, 10, 32, 20}, {96, 40, 30, 1366, 30},
      {98, 119, 95, 32, 29},                                       // d = 23, 20 cells a frame
      {99, 119, 95, 32, 18},                                       // d = 11, 8 ellipses a frame
      {100, 40, 30, 5, 121}, {100, 40, 30, 32, 121}, {100, 40, 30, 4, 64},  // N^3 = 64
      {98, 40, 3, 32, 4},                                          // H div 4 = 0: a 1-cell grid
  };
  for (const Case& c : cases) {
    FamilyRun run(c.w, c.h);
    run.run(c.effect, c.n);
    EXPECT_EQ(run.h.lastFrame(), c.frames) << "effect " << c.effect << " N=" << c.n;
    EXPECT_EQ(run.h.clock.tickCount(), std::uint32_t(c.frames * kInterval))
        << "effect " << c.effect << ": a wait after each frame, the last included";
  }
}

TEST(RegionEffects, LineDropsCopyTheStripThenStretchTheFrontLine) {
  // 8 x 8 at N = 4: strips of 2, front edge x' (or y') after each Step.
  struct Case {
    int effect;
    Rect strip1, lineSource1, lineDest1, strip3, lineDest3;
  };
  const Case cases[] = {
      {65, {0, 0, 2, 8}, {2, 0, 3, 8}, {2, 0, 8, 8}, {4, 0, 6, 8}, {6, 0, 8, 8}},
      {66, {6, 0, 8, 8}, {6, 0, 7, 8}, {0, 0, 6, 8}, {2, 0, 4, 8}, {0, 0, 2, 8}},
      {67, {0, 0, 8, 2}, {0, 2, 8, 3}, {0, 2, 8, 8}, {0, 4, 8, 6}, {0, 6, 8, 8}},
      {68, {0, 6, 8, 8}, {0, 6, 8, 7}, {0, 0, 8, 6}, {0, 2, 8, 4}, {0, 0, 8, 2}},
  };
  for (const Case& c : cases) {
    FamilyRun run(8, 8);
    run.run(c.effect, 4);
    const auto f1 = run.h.frame(1), f3 = run.h.frame(3);
    ASSERT_EQ(f1.size(), 2u);
    ASSERT_EQ(f3.size(), 2u);
    EXPECT_EQ(f1[0].source, PictureSource::New);
    EXPECT_EQ(f1[0].sourceRect, c.strip1) << c.effect;
    EXPECT_EQ(f1[0].destRect, c.strip1) << c.effect;
    EXPECT_EQ(f1[1].sourceRect, c.lineSource1) << c.effect;
    EXPECT_EQ(f1[1].destRect, c.lineDest1) << c.effect;
    EXPECT_EQ(f3[0].destRect, c.strip3) << c.effect;
    EXPECT_EQ(f3[1].destRect, c.lineDest3) << c.effect;
  }
}

TEST(RegionEffects, BoxOutSendsWholeBoxesAndBoxInKeepsTheOldPictureInside) {
  FamilyRun out(1024, 64);
  out.run(69, 400);  // d = 2, r = 1 / 16
  EXPECT_EQ(out.h.frame(1)[0].destRect, (Rect{510, 32, 514, 32}));
  EXPECT_EQ(out.h.frame(256)[0].destRect, (Rect{0, 0, 1024, 64}));
  FamilyRun past(100, 100);
  past.run(69, 8);  // d = 12: the last box passes the edges and is sent as it is
  EXPECT_EQ(past.h.frame(past.h.lastFrame())[0].destRect, (Rect{-10, -10, 110, 110}));

  // Box In at 40 x 30, N = 8: d = 5, f = 20, 15, 10, 5; every frame shows the
  // old picture exactly inside B = (20 - f, 15 - g, 20 + f, 15 + g).
  FamilyRun in(40, 30);
  in.run(70, 8, [&](const RepaintRecord& r, const Bitmap32& screen) {
    ASSERT_EQ(r.source, PictureSource::Work);
    ASSERT_EQ(r.destRect, (Rect{0, 0, 40, 30}));
    const int f = 20 - (r.frame - 1) * 5, g = int(std::nearbyint(f * 0.75));
    const Rect b{20 - f, 15 - g, 20 + f, 15 + g};
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x)
        ASSERT_EQ(screen.pixel(x, y), b.contains({x, y}) ? kOld : kNew)
            << "frame " << r.frame << " at " << x << "," << y;
  });
  EXPECT_EQ(in.h.lastFrame(), 4);
}

TEST(RegionEffects, RegionFamiliesRepaintTheWholeWorkPictureOncePerFrame) {
  for (int effect = 70; effect <= 100; ++effect) {
    FamilyRun run(23, 17);
    run.run(effect, 8);
    for (int k = 1; k <= run.h.lastFrame(); ++k) {
      const auto f = run.h.frame(k);
      ASSERT_EQ(f.size(), 1u) << effect;
      EXPECT_EQ(f[0].source, PictureSource::Work) << effect;
      EXPECT_EQ(f[0].destRect, (Rect{0, 0, 23, 17})) << effect;
    }
  }
}

// White pixels must lie inside the polygon and black ones outside, except
// within one pixel of its edges.
void expectRevealedShape(const Bitmap32& screen, const std::vector<Point>& poly, const char* what) {
  const auto distanceInside = [&](double x, double y) {
    double d = 1e9;  // signed: positive inside (poly clockwise on screen)
    for (std::size_t k = 0; k < poly.size(); ++k) {
      const Point a = poly[k], b = poly[(k + 1) % poly.size()];
      const double ex = b.x - a.x, ey = b.y - a.y;
      d = std::min(d, ((x - a.x) * ey - (y - a.y) * ex) / -std::hypot(ex, ey));
    }
    return d;
  };
  for (int y = 0; y < screen.height(); ++y) {
    for (int x = 0; x < screen.width(); ++x) {
      const double d = distanceInside(x + 0.5, y + 0.5);
      if (std::abs(d) <= 1) continue;
      ASSERT_EQ(screen.pixel(x, y), d > 0 ? kNew : kOld) << what << " at " << x << "," << y;
    }
  }
}

TEST(RegionEffects, ShapesAtTellingFrames) {
  // 83 "Clock" after frame i = N / 4: the triangle from the top-left corner to
  // the centre to the top-right corner; at N = 4 frame 0 is empty.
  for (int n : {4, 32}) {
    FamilyRun run(64, 48);
    run.run(83, n, [&](const RepaintRecord& r, const Bitmap32& screen) {
      if (r.frame == 1 && n == 4) {
        EXPECT_EQ(screen, Bitmap32(64, 48, kOld));
      }
      if (r.frame == n / 4 + 1) expectRevealedShape(screen, {{0, 0}, {64, 0}, {32, 24}}, "clock");
    });
  }
  // 71's frame 0 changes nothing. 72's frame 0 shows the screen outside a
  // rounded box about 4/3 of the screen with corner ellipses of W x H: that
  // reaches the screen's corners where round(N / 1.5) falls below N / 1.5 by
  // enough (N = 8: 5 steps of W / 8); at N = 32 a few frames later.
  FamilyRun out(64, 48);
  out.run(71, 32, [](const RepaintRecord& r, const Bitmap32& s) {
    if (r.frame == 1) {
      EXPECT_EQ(s, Bitmap32(64, 48, kOld));
    }
  });
  FamilyRun in(64, 48);
  in.run(72, 8, [](const RepaintRecord& r, const Bitmap32& s) {
    if (r.frame != 1) return;
    for (Point p : {Point{0, 0}, Point{63, 0}, Point{0, 47}, Point{63, 47}}) EXPECT_EQ(s.pixel(p.x, p.y), kNew);
    EXPECT_EQ(s.pixel(32, 24), kOld);
    EXPECT_EQ(s.pixel(1, 24), kOld);  // inside the box, at its straight left side
  });
  FamilyRun in32(64, 48);
  int firstWithCorners = 0;
  in32.run(72, 32, [&](const RepaintRecord& r, const Bitmap32& s) {
    if (!firstWithCorners && s.pixel(0, 0) == kNew) firstWithCorners = r.frame;
  });
  std::printf("72 at 64x48 N=32: corners first revealed in frame %d\n", firstWithCorners);
  EXPECT_GT(firstWithCorners, 1);
  EXPECT_LT(firstWithCorners, 8);
  // 73 grows half an ellipse from the left edge: after frame i = 8 (sx = 2) its
  // right end is at x = 16 on the middle row, and it spans the full height.
  FamilyRun left(64, 48);
  left.run(73, 32, [](const RepaintRecord& r, const Bitmap32& s) {
    if (r.frame != 9) return;
    EXPECT_EQ(s.pixel(15, 24), kNew);
    EXPECT_EQ(s.pixel(16, 24), kOld);
    EXPECT_EQ(s.pixel(0, 0), kNew);
    EXPECT_EQ(s.pixel(0, 47), kNew);
    EXPECT_EQ(s.pixel(15, 0), kOld);
  });
}

TEST(RegionEffects, ShareStillOldAfterTheLastFrame) {
  // Most members end with the whole picture revealed; the chaos star (85) and
  // 100 cut short by N^3 leave parts that the final repaint completes, and
  // 93's edges run exactly through the corners, so at odd sizes a corner
  // pixel can stay.
  struct Case {
    int w, h, n;
  };
  for (const Case& c : {Case{119, 95, 32}, Case{320, 200, 16}, Case{64, 48, 4}}) {
    for (int effect = 71; effect <= 100; ++effect) {
      FamilyRun run(c.w, c.h);
      run.run(effect, c.n);
      const double share = run.shareOld();
      std::printf("share-old %dx%d N=%d effect %d: %.4f\n", c.w, c.h, c.n, effect, share);
      const bool leavesGaps = effect == 85 || (effect == 100 && c.n < 5);
      const double allowed = effect == 93 ? 4.0 / (c.w * c.h) : 0.0;
      if (!leavesGaps) {
        EXPECT_LE(share, allowed) << "effect " << effect << " at " << c.w << "x" << c.h;
      }
    }
  }
  // The final repaint completes every one of them.
  testing::EffectHarness h(119, 95);
  h.run(85, 32);
  EXPECT_EQ(h.screen, Bitmap32(119, 95, kNew));
}

TEST(RegionEffects, RandomPiecesRevealOnePieceAtATimeInASeededOrder) {
  // 96 with N > H: one row per frame.
  FamilyRun rows(20, 10);
  rows.run(96, 32, [](const RepaintRecord& r, const Bitmap32& s) {
    int white = 0;
    for (int y = 0; y < 10; ++y) white += s.pixel(0, y) == kNew;
    EXPECT_EQ(white, r.frame);
  });
  // The order follows the context's generator: the same seed, the same frames.
  const auto framesOf = [](std::uint64_t seed) {
    FamilyRun run(40, 30);
    run.h.random.seed(seed);
    std::vector<std::uint64_t> sums;
    run.run(99, 32, [&](const RepaintRecord&, const Bitmap32& s) {
      std::uint64_t sum = 0;
      for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) sum = sum * 31 + (s.pixel(x, y) == kNew);
      sums.push_back(sum);
    });
    return sums;
  };
  EXPECT_EQ(framesOf(5), framesOf(5));
  EXPECT_NE(framesOf(5), framesOf(6));
}

TEST(RegionEffects, SkippingRevealedAreaChangesNoPixel) {
  // Gradients for both pictures, so any misplaced copy shows.
  for (int effect = 71; effect <= 100; ++effect) {
    std::vector<std::uint64_t> sums[2];
    for (int whole = 0; whole < 2; ++whole) {
      setRegionRevealCopiesWholeRegions(whole == 1);
      testing::EffectHarness h(119, 95);
      Bitmap32 pic(119, 95);
      for (int y = 0; y < 95; ++y)
        for (int x = 0; x < 119; ++x) {
          pic.setPixel(x, y, 0xFF000000u | Pixel(x * 2000 + y));
          h.screen.setPixel(x, y, 0xFF800000u | Pixel(y * 3000 + x));
        }
      auto ctx = contextWith(h, pic, 32, [&](const RepaintRecord&) {
        std::uint64_t sum = 0;
        for (std::size_t k = 0; k < h.screen.pixelCount(); ++k) sum = sum * 1000003 + h.screen.bits()[k];
        sums[whole].push_back(sum);
      });
      runFamilyRoutine(ctx, effect);
    }
    setRegionRevealCopiesWholeRegions(false);
    EXPECT_EQ(sums[0], sums[1]) << "effect " << effect;
  }
}

TEST(RegionEffects, StopEndsBeforeTheNextFrame) {
  for (int effect : {65, 69, 70, 72, 77, 87, 96, 100}) {
    testing::EffectHarness h(40, 30);
    Bitmap32 pic(40, 30, kNew);
    auto ctx = contextWith(h, pic, 32, [&](const RepaintRecord& r) {
      h.repaints.push_back(r);
      if (r.frame == 2) h.flags.stop.raise();
    });
    executeEffect(ctx, effect);
    EXPECT_EQ(h.lastFrame(), 2) << effect;
    EXPECT_EQ(h.screen, pic) << effect << ": the final repaint shows the new picture";
  }
  // A stop already set draws no frame at all.
  testing::EffectHarness h(40, 30);
  h.flags.stop.raise();
  h.run(75, 32);
  EXPECT_EQ(h.lastFrame(), 0);
}

TEST(RegionEffects, EverySizeAndFrameCountEndsWithTheNewPicture) {
  struct Size2 {
    int w, h;
  };
  for (Size2 s : {Size2{1, 1}, Size2{1, 7}, Size2{7, 1}, Size2{2, 2}, Size2{3, 5}, Size2{119, 95}}) {
    for (int n : {1, 2, 3, 4, 5, 32}) {
      for (int effect = 65; effect <= 100; ++effect) {
        testing::EffectHarness h(s.w, s.h);
        h.run(effect, n);
        // The longest members: 100's 121 frames, 73..76's 1.5 N + 2, 69's W / 2.
        EXPECT_LE(h.lastFrame(), 121 + 2 * n + s.w) << effect;
        ASSERT_EQ(h.screen, Bitmap32(s.w, s.h, kNew))
            << "effect " << effect << " at " << s.w << "x" << s.h << " N=" << n;
      }
    }
  }
}

}  // namespace
}  // namespace lantern::trans
