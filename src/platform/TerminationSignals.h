#pragma once
// SIGTERM, SIGINT and SIGHUP turned into a call on the main thread's event loop, so
// the program can end cleanly (timers stopped, temporary files removed) rather
// than die inside whatever it was doing. The handler only writes the signal
// number to a pipe; a QSocketNotifier reads it. A second signal while the
// first is still being handled takes the default action (ends the process at
// once), so a stuck shutdown can always be interrupted.
//
// catchEarly() installs the handlers before anything else exists (the first
// line of the program), so a signal in the first milliseconds is kept and
// delivered once an instance watches; caught() tells whether one came.
// One instance at a time; needs a QCoreApplication. The handlers are restored
// to the default action when the instance goes away.
#include <functional>
#include <memory>

namespace lantern::platform {

class TerminationSignals {
 public:
  using Handler = std::function<void(int signalNumber)>;
  static void catchEarly();
  [[nodiscard]] static bool caught();

  explicit TerminationSignals(Handler onSignal);
  ~TerminationSignals();
  TerminationSignals(const TerminationSignals&) = delete;
  TerminationSignals& operator=(const TerminationSignals&) = delete;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace lantern::platform
