/*
 * Tests how the show picks its next item and how item durations and show state become timer
 * settings. ChooseNextCounter handles three orders: sequential, random and mixed, each with an
 * optional intro item. The run helper drives the chooser from a fresh ShowState, so most chooser
 * tests compare whole sequences of loaded items. The timer tests check pure functions that return
 * an interval and an enabled flag.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "show/Sequence.h"

namespace lantern {
namespace {

// The items the steps of a show load: the start choice, then one per step.
std::vector<int> run(SequenceSettings s, int steps, std::uint64_t seed = 1) {
  ShowState st;
  Random rng(seed);
  // With an intro item the start is item 0 without asking the chooser. With no items the code
  // falls through to the chooser, which leaves nextItem as it is.
  if (s.introItem && s.itemCount > 0)
    st.nextItem = 0;
  else
    ChooseNextCounter(st, s, rng);
  std::vector<int> loaded;
  for (int i = 0; i < steps; ++i) {
    // The value is recorded before the chooser moves on, so the first entry is the start choice.
    loaded.push_back(st.nextItem);
    ChooseNextCounter(st, s, rng);
  }
  return loaded;
}

TEST(ChooseNextCounter, SequentialOrders) {
  struct Case { SequenceSettings s; std::vector<int> want; };
  // Each case is {itemCount, displayOrder, introItem}. With the intro item, 0 shows once and the
  // cycle covers 1..n-1, e.g. n=3 gives 0,1,2,1,2.
  const Case cases[] = {
      {{3, 0, false}, {0, 1, 2, 0, 1, 2, 0}},
      {{3, 0, true}, {0, 1, 2, 1, 2, 1, 2}},
      {{2, 0, true}, {0, 1, 1, 1, 1}},
      {{1, 0, false}, {0, 0, 0}},
      {{1, 0, true}, {0, 0, 0}},
      // An order outside 0..2 keeps the item; from the start it behaves sequentially.
      {{3, 7, false}, {0, 0, 0, 0}},
      {{3, -1, true}, {0, 1, 1, 1}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(run(c.s, int(c.want.size())), c.want)
        << "n=" << c.s.itemCount << " order=" << c.s.displayOrder << " intro=" << c.s.introItem;
}

TEST(ChooseNextCounter, NoItemsKeepsNextItem) {
  ShowState st;
  Random rng;
  for (int order : {0, 1, 2, 5}) {
    // With itemCount 0, every order returns true and nextItem keeps the -1 it had.
    EXPECT_TRUE(ChooseNextCounter(st, {0, order, true}, rng));
    EXPECT_EQ(st.nextItem, -1);
  }
}

TEST(ChooseNextCounter, RandomNeverRepeats) {
  for (std::uint64_t seed : {1u, 2u, 3u}) {
    for (int n : {2, 3, 7}) {
      // Each value must lie in 0..n-1 and differ from the one before. Over 2000 steps every item
      // must turn up at least once.
      const std::vector<int> seq = run({n, 1, false}, 2000, seed);
      std::vector<int> seen(static_cast<std::size_t>(n));
      for (std::size_t i = 0; i < seq.size(); ++i) {
        ASSERT_GE(seq[i], 0);
        ASSERT_LT(seq[i], n);
        if (i) {
          ASSERT_NE(seq[i], seq[i - 1]) << "n=" << n << " step " << i;
        }
        ++seen[std::size_t(seq[i])];
      }
      for (int c : seen) EXPECT_GT(c, 0);
    }
  }
  // With the intro item and two items, item 1 is the only choice and repeats.
  EXPECT_EQ(run({2, 1, true}, 5), (std::vector<int>{0, 1, 1, 1, 1}));
  // With the intro item and more items, 0 never comes back and no repeats.
  const std::vector<int> seq = run({4, 1, true}, 500);
  EXPECT_EQ(seq[0], 0);
  for (std::size_t i = 1; i < seq.size(); ++i) {
    EXPECT_NE(seq[i], 0);
    if (i > 1) {
      EXPECT_NE(seq[i], seq[i - 1]);
    }
  }
}

TEST(ChooseNextCounter, MixedCyclesArePermutations) {
  struct Case { int n; bool intro; };
  for (Case c : {Case{4, false}, Case{2, false}, Case{5, true}, Case{3, true}}) {
    for (std::uint64_t seed : {1u, 9u, 77u}) {
      // The intro's one item plus 60 full cycles of n - intro items, e.g. 1 + 4*60 = 241 for n=5
      // with intro. Without the intro, the one extra item forms no full block, and the loop skips
      // it.
      const std::vector<int> seq = run({c.n, 2, c.intro}, 1 + (c.n - c.intro) * 60, seed);
      std::size_t at = 0;
      if (c.intro) {
        ASSERT_EQ(seq[0], 0);
        at = 1;
      }
      const int cycle = c.n - (c.intro ? 1 : 0);
      int previousLast = -1;
      // Each sorted block must equal the non-intro items exactly, so every cycle is a permutation.
      // Its first item must differ from the last item of the block before.
      for (; at + std::size_t(cycle) <= seq.size(); at += std::size_t(cycle)) {
        std::vector<int> part(seq.begin() + long(at), seq.begin() + long(at) + cycle);
        if (previousLast >= 0) {
          EXPECT_NE(part.front(), previousLast) << "seed " << seed;
        }
        previousLast = part.back();
        std::sort(part.begin(), part.end());
        for (int i = 0; i < cycle; ++i) ASSERT_EQ(part[std::size_t(i)], i + (c.intro ? 1 : 0));
      }
    }
  }
}

TEST(ChooseNextCounter, WhenTheEffectsAreCleared) {
  struct Case { int n; bool intro; int p; bool cleared; };
  // Each case is {itemCount, introItem, prior nextItem, expected return} under sequential order.
  // True is expected for no items, for one item, and for two items with intro when nextItem is 1
  // or -1.
  const Case cases[] = {
      {0, false, -1, true}, {1, false, 0, true}, {2, false, 1, false}, {2, true, 0, false},
      {2, true, 1, true},   {3, true, 1, false}, {2, true, -1, true},
  };
  for (const Case& c : cases) {
    ShowState st;
    st.nextItem = c.p;
    Random rng;
    EXPECT_EQ(ChooseNextCounter(st, {c.n, 0, c.intro}, rng), c.cleared)
        << c.n << " " << c.intro << " " << c.p;
  }
}

TEST(Timer, DisplayIntervals) {
  // A Duration of 0 or -1, or an index outside the list, falls back to Seconds. Duration 2147484
  // times 1000 is 2147484000 ms, which is over INT_MAX, so it is clamped to 2147483647.
  const std::vector<ItemTiming> items = {{12, false}, {0, false}, {-1, false}, {2147484, false}};
  struct Case { int current; int seconds; int want; };
  const Case cases[] = {
      {0, 5, 12000},   {1, 5, 5000},     {2, 5, 5000},  {-1, 5, 5000}, {4, 7, 7000},
      {1, 0, 1000},    {1, -3, 1000},  // Seconds below 1 acts as 1
      {3, 5, 2147483647},               // a huge Duration is clamped
  };
  for (const Case& c : cases)
    EXPECT_EQ(displayIntervalMs(c.current, items, c.seconds), c.want) << c.current << " " << c.seconds;
}

TEST(Timer, AfterStep) {
  const std::vector<ItemTiming> two = {{0, false}, {12, false}};
  const std::vector<ItemTiming> onePicture = {{0, false}};
  const std::vector<ItemTiming> oneFlash = {{3, true}};
  ShowState st;
  st.currentItem = 1;
  // TimerState is {enabled, interval in ms}. With a transition running, the interval is still set
  // but the timer stays off.
  EXPECT_EQ(timerAfterStep(st, two, 5, false), (TimerState{true, 12000}));
  // A running transition restarts the timer itself when it ends.
  EXPECT_EQ(timerAfterStep(st, two, 5, true), (TimerState{false, 12000}));
  st.videoPlaying = true;
  EXPECT_FALSE(timerAfterStep(st, two, 5, false).enabled);
  st = {};
  st.currentItem = 0;
  // One picture never steps, so the timer is off. A single flagged item keeps it on with its 3 s,
  // even during a transition.
  EXPECT_FALSE(timerAfterStep(st, onePicture, 5, false).enabled);
  EXPECT_EQ(timerAfterStep(st, oneFlash, 5, true), (TimerState{true, 3000}));
  EXPECT_FALSE(timerAfterStep(st, {}, 5, false).enabled);
}

TEST(Timer, AtStart) {
  const std::vector<ItemTiming> two = {{4, false}, {12, false}};
  const std::vector<ItemTiming> onePicture = {{0, false}};
  const std::vector<ItemTiming> oneFlash = {{0, true}};
  ShowState st;
  st.currentItem = 0;
  EXPECT_EQ(timerAtStart(st, two, 5, false), (TimerState{true, 4000}));
  // With DesktopStart the first step is due at once, hence an interval of 1 instead of item 0's
  // 4000.
  EXPECT_EQ(timerAtStart(st, two, 5, true), (TimerState{true, 1}));
  EXPECT_FALSE(timerAtStart(st, onePicture, 5, false).enabled);
  // With DesktopStart even a single picture gets its first step.
  EXPECT_EQ(timerAtStart(st, onePicture, 5, true), (TimerState{true, 1}));
  // A lone flagged item with Duration 0 takes the 5 s from Seconds and keeps the timer on.
  EXPECT_EQ(timerAtStart(st, oneFlash, 5, false), (TimerState{true, 5000}));
  EXPECT_FALSE(timerAtStart(st, {}, 5, true).enabled);
  st.videoPlaying = true;
  EXPECT_FALSE(timerAtStart(st, two, 5, false).enabled);
}

// Inputs below 1 become 1, inputs above 10 become 10, and 1..10 pass unchanged.
TEST(EffectSpeed, ClampedToOneToTen) {
  struct Case { int in, out; };
  for (Case c : {Case{-5, 1}, {0, 1}, {1, 1}, {7, 7}, {10, 10}, {11, 10}, {1000, 10}})
    EXPECT_EQ(clampEffectSpeed(c.in), c.out);
}

}  // namespace
}  // namespace lantern
