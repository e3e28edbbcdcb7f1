#pragma once
// How many frames a transition of the show takes, from the window's width and
// the user's speed 1 (smooth) .. 10 (fast).

namespace lantern::trans {

// The result is a multiple of 4 and never below 4; a speed outside 1..10 is
// clamped into it.
[[nodiscard]] int frameCountForSpeed(int windowWidth, int speed);

}  // namespace lantern::trans
