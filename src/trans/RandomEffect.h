#pragma once
// Draws the effect of the next transition from the user's selection: a string
// of effect-number bytes.
#include <string_view>

#include "core/Random.h"

namespace lantern::trans {

// 0 (no effect) for an empty selection; otherwise the byte at a uniformly
// drawn position, read as an unsigned number 0..255.
[[nodiscard]] int RandomEffect(std::string_view selection, Random& random);

}  // namespace lantern::trans
