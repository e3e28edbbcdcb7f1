#pragma once
// Opening a web address from a saver's payload (the exit address, the F1
// address, the author's site) in the user's browser: xdg-open, started
// without a shell, and only for http, https, ftp and mailto addresses, so
// text from a payload can never name a local program or file to run.
#include <string_view>

namespace lantern::platform {

[[nodiscard]] bool isOpenableAddress(std::string_view address);

// Starts xdg-open for the address and waits only until it has started. Answers false (and
// starts nothing) when the address is refused or xdg-open cannot be started.
bool openAddress(std::string_view address);

}  // namespace lantern::platform
