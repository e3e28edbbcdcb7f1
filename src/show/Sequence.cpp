/*
 * Picks the next item for sequential, random and mixed orders, and turns item durations into the
 * item timer's state. ChooseNextCounter updates ShowState.nextItem and, for the mixed order, takes
 * items from the end of ShowState.mixedOrder, refilling it with a shuffled cycle when it is empty.
 * The timer functions only read the state and the item timings and return a TimerState.
 */
#include "show/Sequence.h"

#include <algorithm>
#include <limits>
#include <numeric>

namespace lantern {
namespace {

// Item 0 and negative values are barred only when an intro item is set among several items; a
// single item stays allowed.
bool allowed(int item, const SequenceSettings& s) {
  return !(s.itemCount > 1 && s.introItem && item <= 0);
}

// The item a cycle shows first: its last element that may be shown.
int firstShown(const std::vector<int>& order, const SequenceSettings& s) {
  // Cycles are taken from the back, so the last allowed element is shown first.
  for (auto it = order.rbegin(); it != order.rend(); ++it)
    if (allowed(*it, s)) return *it;
  return -1;
}

// Fills the cycle with 0..n-1 and swaps random pairs: at least 3n + 1 swaps,
// and on until the first item the cycle shows differs from the item that
// ended the previous cycle (when the cycle has another item to offer).
void refillMixed(std::vector<int>& order, const SequenceSettings& s, int previous, Random& rng) {
  const int n = s.itemCount;
  order.resize(std::size_t(n));
  std::iota(order.begin(), order.end(), 0);
  // showable counts the allowed items; with fewer than two, no other first item can be had, so the
  // loop stops after its minimum swaps.
  const int showable = (n > 1 && s.introItem) ? n - 1 : n;
  for (int r = 1;; ++r) {
    const int a = rng.below(n);
    const int b = rng.below(n);
    std::swap(order[std::size_t(a)], order[std::size_t(b)]);
    if (n < 2 || (r > 3 * n && (showable < 2 || firstShown(order, s) != previous))) break;
  }
}

int chooseRandom(int n, int previous, const SequenceSettings& s, Random& rng) {
  // The no-repeat rule holds while another allowed item exists.
  bool otherExists = false;
  // Without this check the loop would never end when previous is the only allowed item.
  for (int i = 0; i < n && !otherExists; ++i) otherExists = i != previous && allowed(i, s);
  for (;;) {
    const int v = rng.below(n);
    if (!allowed(v, s)) continue;
    if (n >= 2 && v == previous && otherExists) continue;
    return v;
  }
}

}  // namespace

bool ChooseNextCounter(ShowState& state, const SequenceSettings& s, Random& rng) {
  const int n = s.itemCount;
  const int p = state.nextItem;
  if (n > 0) {
    switch (s.displayOrder) {
      case int(DisplayOrder::Random):
        state.nextItem = chooseRandom(n, p, s, rng);
        break;
      case int(DisplayOrder::Mixed):
        do {
          // An empty cycle is refilled first; the loop then skips item 0 taken from the cycle
          // while an intro item is set.
          if (state.mixedOrder.empty()) refillMixed(state.mixedOrder, s, p, rng);
          state.nextItem = state.mixedOrder.back();
          state.mixedOrder.pop_back();
        } while (!allowed(state.nextItem, s));
        break;
      default: {
        // Outside orders 0..2 a valid current choice stays; otherwise the index advances
        // cyclically: three items with an intro item go from -1 to 0, which is barred, then to 1.
        const bool keep = s.displayOrder != int(DisplayOrder::Sequential) &&
                          state.nextItem >= 0 && state.nextItem < n &&
                          allowed(state.nextItem, s);
        if (keep) break;
        do state.nextItem = (state.nextItem + 1) % n;
        while (!allowed(state.nextItem, s));
        break;
      }
    }
  }
  // The value before the choice is used: with an intro item and two items, p != 0 means only item
  // 1 is left to show.
  return n <= 1 || (s.introItem && n == 2 && p != 0);
}

int displayIntervalMs(int currentItem, std::span<const ItemTiming> items, int seconds) {
  // A Seconds value of 0 with no Duration gives 1000 ms; the 64-bit product cannot overflow before
  // the clamp.
  std::int64_t s = std::max(seconds, 1);
  if (currentItem >= 0 && std::size_t(currentItem) < items.size() &&
      items[std::size_t(currentItem)].duration > 0)
    s = items[std::size_t(currentItem)].duration;
  return int(std::min<std::int64_t>(s * 1000, std::numeric_limits<int>::max()));
}

TimerState timerAfterStep(const ShowState& state, std::span<const ItemTiming> items, int seconds,
                          bool transitionBusy) {
  const int count = int(items.size());
  TimerState t;
  t.intervalMs = displayIntervalMs(state.currentItem, items, seconds);
  // A single Flash item keeps the timer on even while a transition runs.
  t.enabled = count >= 2 && !state.videoPlaying && !transitionBusy;
  if (count == 1 && items[0].flash) t.enabled = true;
  return t;
}

TimerState timerAtStart(const ShowState& state, std::span<const ItemTiming> items, int seconds,
                        bool desktopStart) {
  const int count = int(items.size());
  if (count < 1 || state.videoPlaying) return {false, 0};
  // A desktop start fires the first step after 1 ms.
  if (desktopStart) return {true, 1};
  TimerState t{true, displayIntervalMs(state.currentItem, items, seconds)};
  // A single non-Flash item is shown once and then stays.
  if (count == 1 && !items[0].flash) t.enabled = false;
  return t;
}

}  // namespace lantern
