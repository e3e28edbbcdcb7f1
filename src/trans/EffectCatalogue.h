#pragma once
// The numbered transition effects: 1..116, each with its name as the effect
// list shows it. 0 is no effect (a plain copy).
#include <string_view>

namespace lantern::trans {

inline constexpr int kEffectCount = 116;

// The effect's name; empty for numbers outside 1..116.
[[nodiscard]] std::string_view effectName(int effect);

[[nodiscard]] constexpr bool isEffectNumber(int effect) {
  return effect >= 1 && effect <= kEffectCount;
}

}  // namespace lantern::trans
