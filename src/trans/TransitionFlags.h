#pragma once
// The flags that the main thread and the transition worker share without a
// lock (a stop also wakes the worker from its wait for the next frame).
// There is never more than one transition at a time.
#include <atomic>

#include "core/StopSignal.h"

namespace lantern::trans {

struct TransitionFlags {
  std::atomic<bool> busy{false};     // a transition is running
  StopSignal stop;                   // the main thread asks it to stop
  std::atomic<bool> closing{false};  // the saver is closing: no final repaint
};

}  // namespace lantern::trans
