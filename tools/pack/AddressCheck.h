#pragma once
// The addresses a saver carries (Website, F1link, Exitlink), checked as the
// pack tool writes them: the show opens only http, https, ftp and mailto
// addresses, and takes one written without a scheme as http.
#include <string>
#include <vector>

#include "payload/Records.h"

namespace lantern::pack {

// One warning line for each address the show would open otherwise than
// written, or not at all; none when every address is complete.
[[nodiscard]] std::vector<std::string> addressWarnings(const payload::TSCVarSizeInfo& texts);

}  // namespace lantern::pack
