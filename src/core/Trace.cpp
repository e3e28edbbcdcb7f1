#include "core/Trace.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

namespace lantern {
namespace {

struct TraceSink {
  std::mutex mutex;
  bool resolved = false;
  std::string path;
};

TraceSink& sink() {
  static TraceSink s;
  return s;
}

}  // namespace

void resetTraceTarget() {
  std::lock_guard lock(sink().mutex);
  sink().resolved = false;
}

void Trace(std::string_view line) {
  TraceSink& s = sink();
  std::lock_guard lock(s.mutex);
  if (!s.resolved) {
    const char* p = std::getenv("LANTERNSLIDE_TRACE");
    s.path = p ? p : "";
    s.resolved = true;
  }
  if (s.path.empty()) return;
  // Opened per line so that each line reaches the file even if the process dies.
  if (std::FILE* f = std::fopen(s.path.c_str(), "ab")) {
    std::fwrite(line.data(), 1, line.size(), f);
    std::fputc('\n', f);
    std::fclose(f);
  }
}

}  // namespace lantern
