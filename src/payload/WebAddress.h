#pragma once
// The web addresses a saver carries (its site, the exit and F1 addresses):
// an address that names no scheme of its own is a web address, opened with
// "http://" in front, wherever it is used.
#include <string>
#include <string_view>

namespace lantern::payload {

// "scheme://" with a scheme as URLs spell it (a letter, then letters, digits,
// "+", "-", "."), in any letter case, or a mail address ("mailto:").
[[nodiscard]] bool namesScheme(std::string_view address);

// The address as it is opened: "http://" in front when it names no scheme;
// otherwise, and when empty (no address), unchanged.
[[nodiscard]] std::string completedAddress(std::string_view address);

}  // namespace lantern::payload
