/*
 * Drives `decideInput` through tables of input events under different exit settings.
 * `InputDecision`'s four flags, as the case names show, mean end the show, show the cursor, switch
 * the exit link and set the wallpaper. `InputContext` carries the settings, the cursor's starting
 * point, whether several monitors are in use, whether input is suspended and, in one test, a fifth
 * flag.
 */
#include <gtest/gtest.h>

#include "app/ExitRules.h"

namespace lantern::app {
namespace {

constexpr ExitSettings kAll{true, true, true, true};
constexpr ExitSettings kNone{false, false, false, false};
constexpr ExitSettings kEscOnly{false, false, false, true};
// As the case names use them, the first flag is the mouse-move exit. `kEscOnly` keeps only the
// last flag, and under it clicks and other keys stop ending the show.
constexpr ExitSettings kNoMove{false, true, true, true};

// The same point is given as both the event position and the cursor position, so either one may be
// what `decideInput` reads.
InputEvent move(int x, int y) { return {InputKind::MouseMove, InputKey::None, {x, y}, {x, y}}; }
InputEvent key(InputKind k, InputKey which) { return {k, which, {}, {}}; }

// Movement is measured from `start` per axis: 5 pixels either way is jitter, and 6 in any one
// direction ends the show.
TEST(ExitRules, DecisionTable) {
  const Point start{100, 100};
  struct Case {
    const char* what;
    InputEvent e;
    ExitSettings exits;
    InputDecision want;
  };
  const InputDecision none{}, finish{true, false, false, false};
  const Case cases[] = {
      {"jitter of 5 in both directions", move(105, 95), kAll, none},
      {"6 pixels right", move(106, 100), kAll, finish},
      {"6 pixels up", move(100, 94), kAll, finish},
      {"move with mouse exit off shows the cursor", move(130, 100), kNoMove, {false, true, false, false}},
      {"jitter with mouse exit off", move(103, 100), kNoMove, none},
      {"key down", key(InputKind::KeyDown, InputKey::Other), kAll, finish},
      {"key up", key(InputKind::KeyUp, InputKey::Other), kAll, finish},
      {"system key", key(InputKind::SysKeyDown, InputKey::Other), kAll, finish},
      {"click", key(InputKind::MouseButtonDown, InputKey::None), kAll, finish},
      {"click, button exit off", key(InputKind::MouseButtonDown, InputKey::None), kEscOnly, none},
      {"activation at the start", key(InputKind::Activate, InputKey::None), kAll, none},
      {"losing the activation", key(InputKind::Deactivate, InputKey::None), kAll, finish},
      {"other event", key(InputKind::Other, InputKey::None), kAll, none},
      {"Esc only: Esc press", key(InputKind::KeyDown, InputKey::Escape), kEscOnly, finish},
      {"Esc only: Esc release", key(InputKind::KeyUp, InputKey::Escape), kEscOnly, none},
      {"Esc only: other key", key(InputKind::KeyDown, InputKey::Other), kEscOnly, none},
      {"Esc only: F1", key(InputKind::KeyDown, InputKey::F1), kEscOnly, none},
      {"Esc only: F2", key(InputKind::KeyDown, InputKey::F2), kEscOnly, none},
      {"F1 ends and switches the exit link", key(InputKind::KeyDown, InputKey::F1), kAll, {true, false, true, false}},
      {"F2 sets the wallpaper", key(InputKind::KeyDown, InputKey::F2), kAll, {false, false, false, true}},
      {"F2 release without its press ends the show", key(InputKind::KeyUp, InputKey::F2), kAll, finish},
      {"all exits off: move", move(500, 500), kNone, {false, true, false, false}},
      {"all exits off: key", key(InputKind::KeyDown, InputKey::Escape), kNone, none},
      {"all exits off: click", key(InputKind::MouseButtonDown, InputKey::None), kNone, none},
  };
  for (const Case& c : cases) {
    // A single monitor, not suspended, and the fifth flag left at its default.
    InputContext ctx{c.exits, start, false, false};
    EXPECT_EQ(decideInput(c.e, ctx), c.want) << c.what;
  }
}

TEST(ExitRules, OnlyTheReleaseOfTheWallpaperKeyKeepsTheShow) {
  struct Case {
    const char* what;
    InputEvent e;
    bool finish;
  };
  const Case cases[] = {
      {"F2 release", key(InputKind::KeyUp, InputKey::F2), false},
      {"F2 release with Alt", key(InputKind::SysKeyUp, InputKey::F2), false},
      {"another key's release", key(InputKind::KeyUp, InputKey::Other), true},
      {"another key's press", key(InputKind::KeyDown, InputKey::Other), true},
      {"Esc release", key(InputKind::KeyUp, InputKey::Escape), true},
      {"click", key(InputKind::MouseButtonDown, InputKey::None), true},
  };
  for (const Case& c : cases) {
    // The fifth flag is set here, and under it an F2 release, with or without Alt, keeps the show.
    // In the decision table, where it is unset, the same release ends the show.
    InputContext ctx{kAll, {100, 100}, false, false, true};
    EXPECT_EQ(decideInput(c.e, ctx).finish, c.finish) << c.what;
  }
}

TEST(ExitRules, MultiMonitorUsesTheCursorAndSuspendIgnoresAll) {
  InputContext ctx{kAll, {100, 100}, true, false};
  // Event position far away but the cursor has not moved: on two monitors the cursor counts.
  InputEvent e{InputKind::MouseMove, InputKey::None, {900, 900}, {102, 101}};
  // On several monitors the cursor counts, and it moved only (2, 1) from the start, so the far
  // event position is ignored.
  EXPECT_FALSE(decideInput(e, ctx).finish);
  e.cursorPos = {100, 120};
  EXPECT_TRUE(decideInput(e, ctx).finish);
  ctx.multiMonitor = false;
  e.cursorPos = {100, 100};
  // On one monitor the event position (900, 900) counts again, even with the cursor back at the
  // start.
  EXPECT_TRUE(decideInput(e, ctx).finish);
  ctx.suspended = true;
  // While suspended, even Esc with every exit on yields an all-false decision.
  EXPECT_EQ(decideInput(key(InputKind::KeyDown, InputKey::Escape), ctx), InputDecision{});
}

}  // namespace
}  // namespace lantern::app
