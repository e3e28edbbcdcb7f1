/*
 * Turns Qt events and raw X input into one InputEvent form and passes each through a single
 * decision routine that says what the screen saver should do. Qt events arrive through an event
 * filter that only watches; raw input arrives through handleRaw. Both end in handle, which drops
 * what seen_ reports as already seen. handle then adds whether the wallpaper key is held to the
 * context, runs the callbacks the decision asks for, and passes the finish flag on.
 */
#include "app/DeactivateScrSaver.h"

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

Point pointOf(QPointF p) { return {int(p.x()), int(p.y())}; }

// Keys pressed with Alt (and F10) are the "system" keys of the rules.
InputKind keyKind(bool press, bool system) {
  if (press) return system ? InputKind::SysKeyDown : InputKind::KeyDown;
  return system ? InputKind::SysKeyUp : InputKind::KeyUp;
}

}  // namespace

std::optional<InputEvent> inputEventOf(const QObject* receiver, const QEvent* event) {
  InputEvent in;
  switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress: {
      // Mouse and key events count only when their receiver is a window object; events reaching
      // any other receiver give nullopt.
      if (!receiver->isWindowType()) return std::nullopt;
      const auto* e = static_cast<const QMouseEvent*>(event);
      if (event->type() == QEvent::MouseMove) {
        in.kind = InputKind::MouseMove;
      } else {
        // Only left, right and middle presses become MouseButtonDown. Other buttons become Other
        // but still carry both positions.
        const bool listed = e->button() == Qt::LeftButton || e->button() == Qt::RightButton ||
                            e->button() == Qt::MiddleButton;
        in.kind = listed ? InputKind::MouseButtonDown : InputKind::Other;
      }
      in.eventPos = pointOf(e->position());
      // int() truncates fractional coordinates toward zero, so 12.7 becomes 12.
      in.cursorPos = pointOf(e->globalPosition());
      return in;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
      if (!receiver->isWindowType()) return std::nullopt;
      const auto* e = static_cast<const QKeyEvent*>(event);
      // Alt with any key, or F10 alone, is a system key: releasing Alt+F2 gives SysKeyUp with key
      // F2.
      const bool system = (e->modifiers() & Qt::AltModifier) || e->key() == Qt::Key_F10;
      in.kind = keyKind(event->type() == QEvent::KeyPress, system);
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

InputEvent inputEventOf(const platform::RawInput& raw) {
  using Type = platform::RawInput::Type;
  namespace ks = platform::keysym;
  InputEvent in;
  if (raw.type == Type::ButtonPress) {
    // The wheel (4 to 7) and extra buttons are not among the listed presses.
    in.kind = raw.button >= 1 && raw.button <= 3 ? InputKind::MouseButtonDown : InputKind::Other;
    return in;
  }
  // Every type other than ButtonPress is read as a key. Only KeyPress gives a down kind; the rest
  // give up kinds. Positions stay at their defaults.
  in.kind = keyKind(raw.type == Type::KeyPress, raw.alt || raw.keysym == ks::kF10);
  switch (raw.keysym) {
    case ks::kEscape: in.key = InputKey::Escape; break;
    case ks::kF1: in.key = InputKey::F1; break;
    case ks::kF2: in.key = InputKey::F2; break;
    default: in.key = InputKey::Other; break;
  }
  return in;
}

bool DeactivateScrSaver::eventFilter(QObject* receiver, QEvent* event) {
  const std::optional<InputEvent> in = inputEventOf(receiver, event);
  if (!in) return false;
  // Activation events are not input events and get time 0.
  const std::uint32_t time = event->isInputEvent() ? std::uint32_t(static_cast<QInputEvent*>(event)->timestamp()) : 0;
  handle(*in, time);
  return false;  // never handled here: every event goes on as usual
}

void DeactivateScrSaver::handleRaw(const platform::RawInput& raw) { handle(inputEventOf(raw), raw.time); }

void DeactivateScrSaver::handle(const InputEvent& in, std::uint32_t time) {
  // A repeat reported by seen_ leaves the wallpaper flag and all actions untouched.
  if (seen_.seenBefore(in, time)) return;
  InputContext context = actions_.context();
  context.wallpaperKeyDown = wallpaperKeyDown_;
  const InputDecision d = decideInput(in, context);
  // The flag is set when the decision sets the wallpaper and cleared only by an F2 release, plain
  // or with Alt. The next decision can therefore tell that the key is still held.
  if (d.setWallpaper)
    wallpaperKeyDown_ = true;
  else if ((in.kind == InputKind::KeyUp || in.kind == InputKind::SysKeyUp) && in.key == InputKey::F2)
    wallpaperKeyDown_ = false;
  // Each optional callback runs only when it is set. finishScreenSaver is called for every event
  // that passes the seen check, with d.finish whether true or false.
  if (d.showCursor && actions_.showCursor) actions_.showCursor();
  if (d.useF1Link && actions_.useF1Link) actions_.useF1Link();
  if (d.setWallpaper && actions_.setWallpaper) actions_.setWallpaper();
  actions_.finishScreenSaver(d.finish);
}

}  // namespace lantern::app
