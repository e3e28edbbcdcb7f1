#include "app/SeenInputs.h"

#include <algorithm>

namespace lantern::app {
namespace {

// Alt is read from different places for the two copies: a press is a press.
InputKind plainKind(InputKind k) {
  switch (k) {
    case InputKind::SysKeyDown: return InputKind::KeyDown;
    case InputKind::SysKeyUp: return InputKind::KeyUp;
    default: return k;
  }
}

bool mayBeCopied(InputKind k) {
  return k == InputKind::KeyDown || k == InputKind::KeyUp || k == InputKind::MouseButtonDown;
}

}  // namespace

bool SeenInputs::seenBefore(const InputEvent& e, std::uint32_t time) {
  const InputKind kind = plainKind(e.kind);
  if (time == 0 || !mayBeCopied(kind)) return false;
  const bool seen = std::any_of(recent_.begin(), recent_.end(), [&](const Seen& s) {
    return s.time == time && s.kind == kind && s.key == e.key;
  });
  if (!seen) {
    recent_[next_] = {kind, e.key, time};
    next_ = (next_ + 1) % recent_.size();
  }
  return seen;
}

}  // namespace lantern::app
