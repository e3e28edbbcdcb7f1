/*
 * Maps Qt events to the input kinds of the exit rules and carries out the filter's decision. Key
 * and mouse events count only on their delivery to a window object. Application activation changes
 * become Activate or Deactivate, and all other events are ignored. eventFilter takes the context
 * from the callback, adds its own F2 state, decides, updates that state and then calls the
 * actions.
 */
#include "app/InputFilter.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace lantern::app {
namespace {

InputKey keyOf(const QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_Escape: return InputKey::Escape;
    case Qt::Key_F1: return InputKey::F1;
    case Qt::Key_F2: return InputKey::F2;
    default: return InputKey::Other;
  }
}

// Truncates toward zero, so 3.7 becomes 3 and -0.5 becomes 0.
Point pointOf(QPointF p) { return {int(p.x()), int(p.y())}; }

}  // namespace

std::optional<InputEvent> inputEventOf(const QObject* receiver, const QEvent* event) {
  InputEvent in;
  switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress: {
      // The widget inside the window receives the same event afterwards; skipping non-window
      // receivers counts each event once.
      if (!receiver->isWindowType()) return std::nullopt;
      const auto* e = static_cast<const QMouseEvent*>(event);
      if (event->type() == QEvent::MouseMove) {
        in.kind = InputKind::MouseMove;
      } else {
        const bool listed = e->button() == Qt::LeftButton || e->button() == Qt::RightButton ||
                            e->button() == Qt::MiddleButton;
        // Other buttons become Other, which decideInput ignores.
        in.kind = listed ? InputKind::MouseButtonDown : InputKind::Other;
      }
      in.eventPos = pointOf(e->position());
      in.cursorPos = pointOf(e->globalPosition());
      return in;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
      if (!receiver->isWindowType()) return std::nullopt;
      const auto* e = static_cast<const QKeyEvent*>(event);
      // Keys pressed with Alt (and F10) are the "system" keys of the rules.
      const bool system = (e->modifiers() & Qt::AltModifier) || e->key() == Qt::Key_F10;
      if (event->type() == QEvent::KeyPress)
        in.kind = system ? InputKind::SysKeyDown : InputKind::KeyDown;
      else
        in.kind = system ? InputKind::SysKeyUp : InputKind::KeyUp;
      in.key = keyOf(e);
      return in;
    }
    // Activation between our own windows is not the user's doing; only the
    // application as a whole gaining or losing it counts.
    case QEvent::ApplicationActivate:
      in.kind = InputKind::Activate;
      return in;
    case QEvent::ApplicationDeactivate:
      in.kind = InputKind::Deactivate;
      return in;
    default:
      return std::nullopt;
  }
}

bool DeactivateScrSaver::eventFilter(QObject* receiver, QEvent* event) {
  const std::optional<InputEvent> in = inputEventOf(receiver, event);
  if (!in) return false;
  InputContext context = actions_.context();
  // The filter's own flag overrides whatever the context callback returned.
  context.wallpaperKeyDown = wallpaperKeyDown_;
  const InputDecision d = decideInput(*in, context);
  // Only the press that set the wallpaper marks F2 as down, and any F2 release clears the mark.
  // The release is first decided with the old value, so that it does not end the show.
  if (d.setWallpaper)
    wallpaperKeyDown_ = true;
  else if ((in->kind == InputKind::KeyUp || in->kind == InputKind::SysKeyUp) && in->key == InputKey::F2)
    wallpaperKeyDown_ = false;
  if (d.showCursor && actions_.showCursor) actions_.showCursor();
  if (d.useF1Link && actions_.useF1Link) actions_.useF1Link();
  if (d.setWallpaper && actions_.setWallpaper) actions_.setWallpaper();
  // Called for every mapped event, including those where finish is false; the session's handler
  // returns at once on false.
  actions_.finishScreenSaver(d.finish);
  return false;  // never handled here: every event goes on as usual
}

}  // namespace lantern::app
