#pragma once
// One value of the settings store, typed like a registry value: a 32-bit
// integer or a text. A stored value of any other kind is kept as `OtherType`
// so that reading it as an integer or a text fails with a type error.
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace lantern::settings {

// The name of the stored kind that is neither an integer nor a text
// ("boolean", "array", "fractional number", ...).
struct OtherType {
  std::string kind;
  bool operator==(const OtherType&) const = default;
};

// Texts are byte strings: the store keeps every byte 0..255 exactly.
using StoreValue = std::variant<std::int32_t, std::string, OtherType>;

// The values under one key, by value name.
using KeyValues = std::map<std::string, StoreValue>;

// Values to write, in the order they are written.
using NamedValues = std::vector<std::pair<std::string, StoreValue>>;

// A stored value whose kind differs from the one the reader asks for.
class WrongValueType : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace lantern::settings
