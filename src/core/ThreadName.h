#pragma once
// Names the calling thread as the system shows it (ps -L, top -H, a
// debugger, /proc/PID/task/TID/comm), so that a profile or a hung process
// tells the picture loader from the transition from the row helper. Linux
// keeps at most 15 characters; a longer name is cut there.
#include <pthread.h>

#include <cstdio>

namespace lantern {

inline void nameThisThread(const char* name) {
  char kept[16];
  std::snprintf(kept, sizeof kept, "%s", name);
  pthread_setname_np(pthread_self(), kept);
}

}  // namespace lantern
