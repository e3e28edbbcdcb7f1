#include "app/panel/PanelRules.h"

#include <cctype>

namespace lantern::app {
namespace {

constexpr int kLoopCheckBottom = 20 + 17;  // cbLoop: top 20, 17 high

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  return true;
}

// "scheme://" with a scheme as URLs spell it (a letter, then letters, digits,
// "+", "-", "."), or a mail address.
bool namesScheme(std::string_view address) {
  if (startsWithNoCase(address, "mailto:")) return true;
  const std::size_t colon = address.find("://");
  if (colon == std::string_view::npos || colon == 0) return false;
  if (!std::isalpha(static_cast<unsigned char>(address[0]))) return false;
  for (std::size_t i = 1; i < colon; ++i) {
    const unsigned char c = static_cast<unsigned char>(address[i]);
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
  }
  return true;
}

}  // namespace

SoundTabLayout soundTabLayout(int melodyCount) {
  SoundTabLayout layout;
  layout.shown = melodyCount > 0;
  if (melodyCount == 1) {
    layout.playlistOptions = false;
    layout.playlistHeight = kLoopCheckBottom + 10;
  }
  return layout;
}

std::string completedWebsite(std::string_view website) {
  if (namesScheme(website)) return std::string(website);
  return "http://" + std::string(website);
}

}  // namespace lantern::app
