#pragma once
// Names the calling thread as the system shows it (ps -L, top -H, a
// debugger, /proc/PID/task/TID/comm), so that a profile or a hung process
// tells the picture loader from the transition from the row helper. Linux
// keeps at most 15 characters; a longer name is cut there.
#include <pthread.h>

#include <string>

namespace lantern {

inline void nameThisThread(const char* name) {
  const std::string kept = std::string(name).substr(0, 15);
  pthread_setname_np(pthread_self(), kept.c_str());
}

}  // namespace lantern
