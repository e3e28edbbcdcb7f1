/*
 * Decides, from one mapped input event and the current context, whether the show ends, whether the
 * cursor is shown, and what F1 and F2 do. It keeps no state of its own: the caller passes in,
 * through wallpaperKeyDown, whether F2's press has already been seen.
 */
#include "app/ExitRules.h"

#include <cstdlib>

namespace lantern::app {

InputDecision decideInput(const InputEvent& e, const InputContext& c) {
  InputDecision d;
  if (c.suspended) return d;
  switch (e.kind) {
    case InputKind::MouseMove: {
      const Point at = c.multiMonitor ? e.cursorPos : e.eventPos;
      // The move is measured from the start position on each axis separately. For example, a start
      // at (100,100) and a cursor at (104,106) gives dy 6 > 5, so that counts as moved.
      const bool moved = std::abs(at.x - c.startCursorPos.x) > kMouseMoveThreshold ||
                         std::abs(at.y - c.startCursorPos.y) > kMouseMoveThreshold;
      if (!c.exits.mouseMove && moved) {
        d.showCursor = true;
      } else {
        d.finish = moved;
      }
      break;
    }
    case InputKind::KeyDown:
    case InputKind::KeyUp:
    case InputKind::SysKeyDown:
    case InputKind::SysKeyUp: d.finish = c.exits.keyboard; break;
    case InputKind::MouseButtonDown:
    case InputKind::Deactivate: d.finish = c.exits.mouseButton; break;
    // Our own window becoming active happens as the show appears: it must
    // not end the show.
    case InputKind::Activate:
    case InputKind::Other: break;
  }
  const bool keyDown = e.kind == InputKind::KeyDown;
  // Escape can end the show even when keyboard exits are off, as long as escape exits are on.
  if (!d.finish && c.exits.escape && keyDown && e.key == InputKey::Escape) d.finish = true;
  if (d.finish && keyDown && e.key == InputKey::F1) d.useF1Link = true;
  // F2 only acts on a key press that would otherwise end the show, and it turns that end into a
  // wallpaper change.
  if (d.finish && keyDown && e.key == InputKey::F2) {
    d.finish = false;
    d.setWallpaper = true;
  }
  const bool keyUp = e.kind == InputKind::KeyUp || e.kind == InputKind::SysKeyUp;
  // The release that follows F2's wallpaper press would end the show under keyboard exits, so it
  // is cancelled here.
  if (c.wallpaperKeyDown && keyUp && e.key == InputKey::F2) d.finish = false;
  return d;
}

}  // namespace lantern::app
