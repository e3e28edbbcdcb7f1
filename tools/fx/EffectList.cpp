/*
 * Builds the --list text, one line per effect table row.
 */
#include "tools/fx/EffectList.h"

#include <cstdio>

#include "core/EffectTable.h"

namespace lantern::fx {

std::string effectListText() {
  std::string text;
  for (const EffectRow& row : kEffectTable) {
    char line[128];
    // The name is printed by length via %.*s, then padded to 34 columns.
    std::snprintf(line, sizeof line, "%3d  %-34.*s %s %d\n", row.number, int(row.name.size()),
                  row.name.data(), std::string(effectFamilyName(row.family)).c_str(),
                  row.familyRow);
    text += line;
  }
  return text;
}

}  // namespace lantern::fx
