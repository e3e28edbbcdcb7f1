#include "payload/WebAddress.h"

#include <cctype>

namespace lantern::payload {
namespace {

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  // Only the text's characters are lowered, so the prefix must be given in lower case.
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  return true;
}

}  // namespace

bool namesScheme(std::string_view address) {
  if (startsWithNoCase(address, "mailto:")) return true;
  const std::size_t colon = address.find("://");
  // The scheme is what precedes the first "://"; an empty one, as in "://x", is refused.
  if (colon == std::string_view::npos || colon == 0) return false;
  if (!std::isalpha(static_cast<unsigned char>(address[0]))) return false;
  for (std::size_t i = 1; i < colon; ++i) {
    const unsigned char c = static_cast<unsigned char>(address[i]);
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
  }
  return true;
}

std::string completedAddress(std::string_view address) {
  if (address.empty() || namesScheme(address)) return std::string(address);
  return "http://" + std::string(address);
}

}  // namespace lantern::payload
