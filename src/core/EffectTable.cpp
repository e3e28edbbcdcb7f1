/*
 * Verifies at compile time that the effect table's numbering and per-family row counts hold, and
 * supplies each family's lower-case name.
 */
#include "core/EffectTable.h"

namespace lantern {
namespace {

// Row k holds effect k + 1, and each family's rows count 1, 2, ... in order.
constexpr bool rowsAreInOrder() {
  std::array<int, kEffectFamilyCount> seen{};
  for (std::size_t i = 0; i < kEffectTable.size(); ++i) {
    const EffectRow& row = kEffectTable[i];
    if (row.number != int(i) + 1 || row.name.empty()) return false;
    // seen[family] counts that family's rows so far, so the first Unfold row, at index 22, must
    // carry familyRow 1.
    if (row.familyRow != ++seen[std::size_t(row.family)]) return false;
  }
  return true;
}
static_assert(rowsAreInOrder());

}  // namespace

std::string_view effectFamilyName(EffectFamily family) {
  switch (family) {
    case EffectFamily::Slide: return "slide";
    case EffectFamily::Unfold: return "unfold";
    case EffectFamily::LineDrop: return "line drop";
    case EffectFamily::Box: return "box";
    case EffectFamily::Ellipse: return "ellipse";
    case EffectFamily::Shape: return "shape";
    case EffectFamily::RandomPieces: return "random pieces";
    case EffectFamily::Sweep: return "sweep";
    case EffectFamily::Zoom: return "zoom";
    case EffectFamily::Fade: return "fade";
  }
  // Reached only for a value outside the enumerators, such as an integer cast to EffectFamily.
  return {};
}

}  // namespace lantern
