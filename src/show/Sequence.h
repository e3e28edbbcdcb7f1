#pragma once
// Which item comes next, and how long the item on the screen stays: pure
// decisions over the show state, with the random generator passed in.
#include <cstdint>
#include <span>

#include "core/Random.h"
#include "show/ShowState.h"

namespace lantern {

enum class DisplayOrder : int { Sequential = 0, Random = 1, Mixed = 2 };

struct SequenceSettings {
  int itemCount = 0;
  int displayOrder = 0;  // DisplayOrder; other values keep the current item
  bool introItem = false;  // item 0 is shown first and never again
};

// Sets state.nextItem to the item of the following step. Returns true when
// the effect selection must be cleared (every later load is a plain copy):
// with at most one item, or with the intro item and two items once the show
// has moved past item 0.
//
// An order outside 0..2 keeps nextItem; when that cannot name an item to
// show (the start value -1, or item 0 with the intro item set) the
// sequential rule is used, so the choice always ends.
bool ChooseNextCounter(ShowState& state, const SequenceSettings& settings, Random& rng);

// What an item contributes to the timing.
struct ItemTiming {
  int duration = 0;    // seconds; 0 or less: the Seconds setting
  bool flash = false;  // a Flash movie
};

struct TimerState {
  bool enabled = false;
  int intervalMs = 0;
  friend bool operator==(const TimerState&, const TimerState&) = default;
};

// Display time in ms of item `currentItem`: its Duration when above 0, else
// Seconds (values below 1 act as 1). Clamped to what a timer can hold.
[[nodiscard]] int displayIntervalMs(int currentItem, std::span<const ItemTiming> items, int seconds);

// The timer after one show step (the item just loaded is state.currentItem).
[[nodiscard]] TimerState timerAfterStep(const ShowState& state, std::span<const ItemTiming> items,
                                        int seconds, bool transitionBusy);

// The timer at the start of the show, after the first load.
[[nodiscard]] TimerState timerAtStart(const ShowState& state, std::span<const ItemTiming> items,
                                      int seconds, bool desktopStart);

// The transition speed a hand-edited setting may put outside 1..10.
[[nodiscard]] constexpr int clampEffectSpeed(int speed) {
  return speed < 1 ? 1 : (speed > 10 ? 10 : speed);
}

}  // namespace lantern
