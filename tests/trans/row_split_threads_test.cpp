// Drawings whose rows a RowSplitter shares with its helper thread: every row
// is drawn once, small drawings stay on the calling thread, a failure comes
// back to the caller, and the shared kernels (the stretching copy, the
// blends) draw exactly the pixels of one thread. Chunks of a few rows make
// the helper take part; the kernels' rectangles enlarge, shrink and reach
// outside both pictures.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <random>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "core/Blit.h"
#include "core/RowSplitter.h"
#include "trans/AlphaBlend.h"

namespace lantern {
namespace {

Bitmap32 pattern(int w, int h, Pixel seed) {
  Bitmap32 b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.setPixel(x, y, (seed * 2654435761u) ^ (Pixel(x) * 40503u + Pixel(y) * 9973u));
  return b;
}

TEST(RowSplitter, DrawsEveryRowOnceAndKeepsSmallDrawingsOnTheCaller) {
  RowSplitter shared(0, 3 * 10);  // chunks of 3 rows of 10 pixels
  RowSplitter unshared(1000, 30);
  const std::thread::id caller = std::this_thread::get_id();
  for (int round = 0; round < 200; ++round) {
    std::vector<std::atomic<int>> drawn(120);
    std::mutex m;
    std::set<std::pair<int, int>> calls;
    bool offCaller = false;
    const auto draw = [&](int first, int last) {
      for (int y = first; y < last; ++y) ++drawn[std::size_t(y)];
      std::lock_guard lock(m);
      calls.insert({first, last});
      offCaller = offCaller || std::this_thread::get_id() != caller;
    };
    shared.run(7, 113, 10, draw);
    for (int y = 0; y < 120; ++y) ASSERT_EQ(drawn[std::size_t(y)], y >= 7 && y < 113 ? 1 : 0) << y;
    for (const auto& [first, last] : calls) ASSERT_LE(last - first, 3);

    calls.clear();
    offCaller = false;
    unshared.run(0, 99, 10, draw);  // 990 pixels: below the minimum
    EXPECT_EQ(calls, (std::set<std::pair<int, int>>{{0, 99}}));
    EXPECT_FALSE(offCaller);
  }
}

TEST(RowSplitter, AFailureComesBackToTheCallerAndTheSplitterGoesOn) {
  RowSplitter splitter(0, 2);
  for (int round = 0; round < 50; ++round) {
    const auto failing = [](int first, int last) {
      if (first <= 40 && 40 < last) throw std::runtime_error("row 40");
    };
    EXPECT_THROW(splitter.run(0, 80, 1, failing), std::runtime_error);
    std::atomic<int> rows{0};
    splitter.run(0, 80, 1, [&](int first, int last) { rows += last - first; });
    EXPECT_EQ(rows, 80);
  }
}

TEST(RowSplitter, SharedKernelsDrawThePixelsOfOneThread) {
  RowSplitter splitter(0, 4 * 64);  // a few rows a chunk
  std::mt19937 rng(5);
  const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  const Bitmap32 src = pattern(61, 47, 1);
  for (int round = 0; round < 300; ++round) {
    Rect d{pick(-10, 70), pick(-10, 60), 0, 0};
    d.right = d.left + pick(1, 90);
    d.bottom = d.top + pick(1, 80);
    Rect s{pick(-5, 60), pick(-5, 45), 0, 0};
    s.right = s.left + pick(2, 70);
    s.bottom = s.top + pick(1, 60);  // rows enlarged (repeated) and shrunk
    Bitmap32 one(80, 64, 0xFF102030), shared(80, 64, 0xFF102030);
    stretchRect(one, d, src, s);
    stretchRect(shared, d, src, s, &splitter);
    ASSERT_EQ(shared, one) << "round " << round;
  }

  const Bitmap32 fg = pattern(80, 64, 2), bg = pattern(80, 64, 3);
  for (const int alpha : {0, 1, 77, 128, 254, 255}) {
    Bitmap32 one(80, 64), shared(80, 64);
    trans::blendPictures(one, fg, bg, alpha);
    trans::blendPictures(shared, fg, bg, alpha, trans::BlendPath::Fast, &splitter);
    EXPECT_EQ(shared, one) << alpha;
    Bitmap32 inPlace = bg;
    trans::blendPictures(inPlace, fg, inPlace, alpha, trans::BlendPath::Fast, &splitter);
    EXPECT_EQ(inPlace, one) << alpha;

    trans::blendPictureOverColor(one, fg, 0xFF000000, alpha);
    trans::blendPictureOverColor(shared, fg, 0xFF000000, alpha, trans::BlendPath::Fast, &splitter);
    EXPECT_EQ(shared, one) << alpha;
  }
}

}  // namespace
}  // namespace lantern
