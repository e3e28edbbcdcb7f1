#include "AddressCheck.h"

#include <cctype>
#include <string_view>
#include <utility>

#include "Fields.h"
#include "platform/AddressOpener.h"

namespace lantern::pack {
namespace {

// "name:" in front, as URLs spell a scheme; "host:8080" is a port, not one.
bool namesScheme(std::string_view address) {
  const std::size_t colon = address.find(':');
  if (colon == std::string_view::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(address[0])))
    return false;
  for (std::size_t i = 1; i < colon; ++i) {
    const auto c = static_cast<unsigned char>(address[i]);
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
  }
  return colon + 1 >= address.size() || !std::isdigit(static_cast<unsigned char>(address[colon + 1]));
}

}  // namespace

std::vector<std::string> addressWarnings(const payload::TSCVarSizeInfo& texts) {
  using payload::ExtraString;
  std::vector<std::string> out;
  for (const auto& [kind, name] : {std::pair{ExtraString::Website, "Website"}, std::pair{ExtraString::F1link, "F1link"},
                                   std::pair{ExtraString::Exitlink, "Exitlink"}}) {
    const std::string& address = texts[kind];  // Latin-1
    if (address.empty() || platform::isOpenableAddress(address)) continue;
    const std::string shown = fromPayloadText(address).toStdString();
    const std::string quoted = std::string(name) + " \"" + shown + "\"";
    if (!namesScheme(address) && platform::isOpenableAddress("http://" + address))
      out.push_back(quoted + " has no scheme: the show opens it as http://" + shown +
                    " (write https:// or http:// in front to say which)");
    else
      out.push_back(quoted + " is no address the show opens: only http://, https://, ftp:// and mailto: addresses");
  }
  return out;
}

}  // namespace lantern::pack
