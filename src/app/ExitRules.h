#pragma once
// Whether an input event ends the show, and what the two function keys do.
// The program maps its window system's events to these kinds first.
#include "core/Rect.h"

namespace lantern::app {

enum class InputKind {
  MouseMove,
  KeyDown,
  KeyUp,
  SysKeyDown,
  SysKeyUp,
  MouseButtonDown,  // left, right or middle
  Activate,         // our window or application became active
  Deactivate,       // another window or application took the activation
  Other
};

enum class InputKey { None, Escape, F1, F2, Other };

struct ExitSettings {
  bool mouseMove = true;
  bool mouseButton = true;
  bool keyboard = true;
  bool escape = true;
};

struct InputEvent {
  InputKind kind = InputKind::Other;
  InputKey key = InputKey::None;
  Point eventPos;   // the event's own position (window = screen on one monitor)
  Point cursorPos;  // the cursor in screen coordinates
};

struct InputContext {
  ExitSettings exits;
  Point startCursorPos;       // where the cursor was when the show appeared
  bool multiMonitor = false;  // mouse moves are measured on the cursor's screen position
  bool suspended = false;     // while the password check runs: ignore everything
  // F2 was pressed and set the wallpaper, and its release has not come yet:
  // that release does not end the show (the show goes on after F2).
  bool wallpaperKeyDown = false;
};

struct InputDecision {
  bool finish = false;       // end the show
  bool showCursor = false;   // the mouse moved but moving does not end the show
  bool useF1Link = false;    // F1 ends the show: open the F1 address instead of the exit one
  bool setWallpaper = false; // F2: make the current picture the wallpaper, the show goes on
  friend bool operator==(const InputDecision&, const InputDecision&) = default;
};

// A move counts only when the cursor is more than this many pixels away from
// the start position horizontally or vertically.
inline constexpr int kMouseMoveThreshold = 5;

[[nodiscard]] InputDecision decideInput(const InputEvent& event, const InputContext& context);

}  // namespace lantern::app
