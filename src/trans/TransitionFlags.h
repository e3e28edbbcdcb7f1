#pragma once
// The flags that the main thread and the transition worker share without a
// lock. There is never more than one transition at a time.
#include <atomic>

namespace lantern::trans {

struct TransitionFlags {
  std::atomic<bool> busy{false};     // a transition is running
  std::atomic<bool> stop{false};     // the main thread asks it to stop
  std::atomic<bool> closing{false};  // the saver is closing: no final repaint
};

}  // namespace lantern::trans
