/*
 * Builds the pack tool's warnings for the three addresses a saver carries. Each address is
 * compared with what payload::completedAddress makes of it, and platform::isOpenableAddress is
 * asked about the written and completed forms.
 */
#include "AddressCheck.h"

#include <string_view>
#include <utility>

#include "Fields.h"
#include "payload/WebAddress.h"
#include "platform/AddressOpener.h"

namespace lantern::pack {

std::vector<std::string> addressWarnings(const payload::TSCVarSizeInfo& texts) {
  using payload::ExtraString;
  std::vector<std::string> out;
  for (const auto& [kind, name] : {std::pair{ExtraString::Website, "Website"}, std::pair{ExtraString::F1link, "F1link"},
                                   std::pair{ExtraString::Exitlink, "Exitlink"}}) {
    const std::string& address = texts[kind];  // Latin-1
    // What the show opens: the address as written, or with http:// in front.
    const std::string opened = payload::completedAddress(address);
    if (address.empty() || (opened == address && platform::isOpenableAddress(address))) continue;
    const std::string shown = fromPayloadText(address).toStdString();
    const std::string quoted = std::string(name) + " \"" + shown + "\"";
    if (opened != address && platform::isOpenableAddress(opened))
      out.push_back(quoted + " has no scheme: the show opens it as http://" + shown +
                    " (write https:// or http:// in front to say which)");
    else
      out.push_back(quoted + " is no address the show opens: only http://, https://, ftp:// and mailto: addresses");
  }
  return out;
}

}  // namespace lantern::pack
