#pragma once
// Starting other programs: never through a shell (the arguments reach the
// program as they are), with standard input from /dev/null, and never
// leaving a child behind. runProgram waits a bounded time and kills the
// program's whole process group when it takes longer; startDetached hands
// the program over to the system at once (for a browser that may run for
// hours).
#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace lantern::platform {

// The full path of an executable file named `name` in $PATH (or `name`
// itself when it contains a '/'); empty when there is none.
[[nodiscard]] std::string findProgram(std::string_view name);

struct RunLimits {
  std::chrono::milliseconds timeout{5000};
  std::size_t maxOutput = 256 * 1024;  // bytes kept of each of stdout and stderr
};

struct RunResult {
  enum class Outcome { Exited, NotStarted, TimedOut, Killed };
  Outcome outcome = Outcome::NotStarted;
  int exitCode = -1;       // when Exited
  std::string out;         // what it wrote to stdout (up to maxOutput)
  std::string err;         // what it wrote to stderr (up to maxOutput)
  std::string failure;     // why it did not start, when NotStarted

  [[nodiscard]] bool succeeded() const { return outcome == Outcome::Exited && exitCode == 0; }
  // One line for a report: "gsettings ended with status 1: No such key".
  [[nodiscard]] std::string describe(std::string_view program) const;
};

// Runs argv (argv[0] is looked up in $PATH) and waits until it ends or the
// timeout passes; the child is always reaped before this returns.
[[nodiscard]] RunResult runProgram(const std::vector<std::string>& argv, RunLimits limits = {});

// Starts argv in a session of its own that outlives this process, and waits
// only until it has started (exec succeeded) or failed to start. Answers
// whether it started.
bool startDetached(const std::vector<std::string>& argv);

}  // namespace lantern::platform
