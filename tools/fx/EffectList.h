#pragma once
// lanternslide-fx --list: one line per row of the effect table,
//   NUMBER  NAME  FAMILY ROW
#include <string>

namespace lantern::fx {

[[nodiscard]] std::string effectListText();

}  // namespace lantern::fx
