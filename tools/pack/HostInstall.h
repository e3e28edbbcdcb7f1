#pragma once
// lanternslide-pack --install SAVER / --uninstall SAVER: registers a built
// saver with the screen saver hosts of the machine (see HostLayout.h for
// where each host looks), for the user or, with --system, for everyone.
#include <iosfwd>
#include <string>
#include <vector>

namespace lantern::pack {

// True when the command line asks for --install or --uninstall.
[[nodiscard]] bool wantsHostCommand(const std::vector<std::string>& args);

// Runs it; every file written or removed is reported on out. Answers the
// exit status: 0 done, 1 failed or nothing to do, 2 bad command line.
int runHostCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The lines of the pack tool's help that describe these options.
extern const char* const kHostCommandHelp;

}  // namespace lantern::pack
