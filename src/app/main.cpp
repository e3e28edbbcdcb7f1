#include "app/Program.h"
#include "platform/TerminationSignals.h"

// The section that marks this program as the engine (payload/EngineMark.h).
[[gnu::used, gnu::section(".lanternslide.engine")]] static const char kEngineMark[] = "Lanternslide engine";

int main(int argc, char** argv) {
  // Before anything else: a termination signal from the first moment on ends
  // the run cleanly (status 0) instead of by the default action.
  lantern::platform::TerminationSignals::catchEarly();
  return lantern::app::runProgram(argc, argv);
}
