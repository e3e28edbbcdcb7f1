/*
 * Refuses any address outside a short list of schemes, then passes an accepted one to xdg-open as
 * a single argument through startDetached.
 */
#include "platform/AddressOpener.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "platform/ProgramRunner.h"

namespace lantern::platform {

bool isOpenableAddress(std::string_view address) {
  // A leading '-' could be read by xdg-open as an option, and control characters could break the
  // argument, so both are refused.
  if (address.empty() || address.front() == '-') return false;
  if (std::any_of(address.begin(), address.end(),
                  [](unsigned char c) { return c < 0x20 || c == 0x7F; }))
    return false;
  const auto colon = address.find(':');
  if (colon == std::string_view::npos) return false;
  std::string scheme(address.substr(0, colon));
  std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  const std::string_view rest = address.substr(colon + 1);
  if (scheme == "mailto") return !rest.empty();
  if (scheme == "http" || scheme == "https" || scheme == "ftp")
    return rest.size() > 2 && rest.starts_with("//");
  return false;
}

bool openAddress(std::string_view address) {
  if (!isOpenableAddress(address)) return false;
  return startDetached({"xdg-open", std::string(address)});
}

}  // namespace lantern::platform
