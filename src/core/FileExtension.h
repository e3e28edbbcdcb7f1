#pragma once
// File extensions as the payload stores them and the kinds of items are told
// by: compared without regard to case.
#include <cctype>
#include <string>
#include <string_view>

namespace lantern {

// The extension up to its first NUL, upper-cased, with a leading dot
// ("jpg", ".Jpg\0\0" -> ".JPG"); "" stays "".
[[nodiscard]] inline std::string upperExtension(std::string_view ext) {
  ext = ext.substr(0, ext.find('\0'));
  std::string s(ext);
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (!s.empty() && s.front() != '.') s.insert(s.begin(), '.');
  return s;
}

}  // namespace lantern
