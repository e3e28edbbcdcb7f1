/*
 * Holds the effect list as one compile-time array of 116 rows in number order, so a row is found
 * by indexing with its number minus one after a range check, without a search. Each row ties a
 * number and a display name to a family and to the row's position in that family's own table. The
 * helpers below check the range, fetch a row or a name, and count a family's rows by scanning.
 * EffectTable.cpp asserts at compile time that this numbering holds, and it supplies the family
 * names.
 */
#pragma once
// The numbered transition effects, one row each: the number the settings and
// the effect list use, the name the list shows, the family whose routine draws
// it and the row of that family's own table. 0 is no effect (a plain copy).
// The engine's dispatcher, the panel's list and lanternslide-fx --list all
// read this table; it needs neither Qt nor the engine.
#include <array>
#include <cstddef>
#include <string_view>

namespace lantern {

// The enumerators keep their default values 0 to 9 in this order, because the order check in
// EffectTable.cpp uses a family's value as an index into kEffectFamilyCount counters. A new
// enumerator also needs kEffectFamilyCount raised and a case in effectFamilyName, which otherwise
// returns an empty name for it.
enum class EffectFamily {
  Slide,         // pieces slide into place
  Unfold,        // strips uncover the new picture in place
  LineDrop,      // a strip, and the line at its edge stretched over the rest
  Box,           // a centred box grows or shrinks
  Ellipse,       // a growing rounded rectangle
  Shape,         // triangles
  RandomPieces,  // bands or cells in random order
  Sweep,         // a block on a spiral
  Zoom,          // scaled pieces
  Fade,          // blends of the whole picture
};
// Must equal the number of enumerators above, because it sizes the per-family counters of the
// order check; Fade, value 9, needs at least 10.
inline constexpr int kEffectFamilyCount = 10;

// A row is an aggregate of literals, so the whole table and every lookup below can be evaluated at
// compile time.
struct EffectRow {
  // Equal to the row's position plus one, which lets effectRow index instead of search; Crossfade,
  // 115, sits at index 114.
  int number;
  // Views a string literal, so it stays valid for the whole program; it must not be empty, because
  // the order check rejects an empty name.
  std::string_view name;
  // Selects the family's routine; in this table each family's rows form one unbroken block.
  EffectFamily family;
  // Counts up within the family in table order: Zoom In is Zoom row 1 and Quattro Zoom In is Zoom
  // row 12. Moving a row therefore means renumbering the other rows of its family.
  int familyRow;  // from 1
};

// Sets the array's size. With fewer initializers the trailing rows are value-initialized, with
// number 0 and an empty name, and they fail the order check; with more, the table does not
// compile. The families' counts, 22, 42, 4, 2, 6, 19, 5, 2, 12 and 2, add up to 116.
inline constexpr int kEffectCount = 116;

namespace effect_table_detail {
using enum EffectFamily;
// clang-format off
inline constexpr std::array<EffectRow, kEffectCount> kRows = {{
    {  1, "Slide From Up Left",                 Slide,         1},
    {  2, "Slide From Up Right",                Slide,         2},
    {  3, "Slide From Bottom Right",            Slide,         3},
    {  4, "Slide From Bottom Left",             Slide,         4},
    {  5, "Slide From Left",                    Slide,         5},
    {  6, "Slide From Right",                   Slide,         6},
    {  7, "Slide From Bottom",                  Slide,         7},
    {  8, "Slide From Up",                      Slide,         8},
    {  9, "Door Close",                         Slide,         9},
    { 10, "Door Open",                          Slide,        10},
    { 11, "Close From Corners",                 Slide,        11},
    { 12, "Iris Close",                         Slide,        12},
    { 13, "Sliding Jaws Vertical",              Slide,        13},
    { 14, "Falling Columns",                    Slide,        14},
    { 15, "Sliding Jaws Horizontal",            Slide,        15},
    { 16, "Sliding Columns",                    Slide,        16},
    { 17, "Vertical Two Part Slide",            Slide,        17},
    { 18, "Horizontal Two Part Slide",          Slide,        18},
    { 19, "Sliding Columns From Sides",         Slide,        19},
    { 20, "Sliding Columns From Up & Bottom",   Slide,        20},
    { 21, "Blinds Slide Right",                 Slide,        21},
    { 22, "Blinds Slide Left",                  Slide,        22},
    { 23, "Unfold From Left",                   Unfold,        1},
    { 24, "Unfold From Right",                  Unfold,        2},
    { 25, "Unfold From Up",                     Unfold,        3},
    { 26, "Unfold From Bottom",                 Unfold,        4},
    { 27, "Unfold From Up Left",                Unfold,        5},
    { 28, "Unfold From Up Right",               Unfold,        6},
    { 29, "Unfold From Bottom Right",           Unfold,        7},
    { 30, "Unfold From Bottom Left",            Unfold,        8},
    { 31, "Unfold From Both Sides",             Unfold,        9},
    { 32, "Unfold From Middle To Sides",        Unfold,       10},
    { 33, "Unfold From All Corners",            Unfold,       11},
    { 34, "Unfolding Iris",                     Unfold,       12},
    { 35, "Unfolding Vertical Jaws",            Unfold,       13},
    { 36, "Unfolding Falling Columns",          Unfold,       14},
    { 37, "Unfolding Horizontal Jaws",          Unfold,       15},
    { 38, "Unfolding Horizontal Columns",       Unfold,       16},
    { 39, "Vertical Two Part Unfold",           Unfold,       17},
    { 40, "Horizontal Two Part Unfold",         Unfold,       18},
    { 41, "Unfolding Columns Horizontally",     Unfold,       19},
    { 42, "Unfolding Columns Vertically",       Unfold,       20},
    { 43, "Vertical Lines From Sides",          Unfold,       21},
    { 44, "Horizontal Lines From Up & Bottom",  Unfold,       22},
    { 45, "Vertical Lines From Left & Back",    Unfold,       23},
    { 46, "Horizontal Lines From Up & Back",    Unfold,       24},
    { 47, "Horizontal Lines From Left",         Unfold,       25},
    { 48, "Horizontal Lines From Right",        Unfold,       26},
    { 49, "Horizontal Lines From Left & Back",  Unfold,       27},
    { 50, "Horizontal Lines From Right & Back", Unfold,       28},
    { 51, "Horizontal Lines From Both Sides",   Unfold,       29},
    { 52, "Vertical Lines From Up",             Unfold,       30},
    { 53, "Vertical Lines From Bottom",         Unfold,       31},
    { 54, "Vertical Lines From Up & Back",      Unfold,       32},
    { 55, "Vertical Lines From Bottom & Back",  Unfold,       33},
    { 56, "Vertical Lines From Up & Bottom",    Unfold,       34},
    { 57, "Cross Lines From Bottom Left",       Unfold,       35},
    { 58, "Cross Lines From Up Left",           Unfold,       36},
    { 59, "Cross Lines From Bottom Right",      Unfold,       37},
    { 60, "Cross Lines From Up Right",          Unfold,       38},
    { 61, "Sweep From Left",                    Unfold,       39},
    { 62, "Sweep From Up",                      Unfold,       40},
    { 63, "Download From Left",                 Unfold,       41},
    { 64, "Download From Up",                   Unfold,       42},
    { 65, "Line Drop From Right",               LineDrop,      1},
    { 66, "Line Drop From Left",                LineDrop,      2},
    { 67, "Line Drop From Bottom",              LineDrop,      3},
    { 68, "Line Drop From Up",                  LineDrop,      4},
    { 69, "Box Out",                            Box,           1},
    { 70, "Box In",                             Box,           2},
    { 71, "Ellipse Out",                        Ellipse,       1},
    { 72, "Ellipse In",                         Ellipse,       2},
    { 73, "Ellipse From Left",                  Ellipse,       3},
    { 74, "Ellipse From Right",                 Ellipse,       4},
    { 75, "Ellipse From Up",                    Ellipse,       5},
    { 76, "Ellipse From Bottom",                Ellipse,       6},
    { 77, "Diagonal Unfold From Up Left",       Shape,         1},
    { 78, "Diagonal Unfold From Up Right",      Shape,         2},
    { 79, "Diagonal Unfold From Bottom Right",  Shape,         3},
    { 80, "Diagonal Unfold From Bottom Left",   Shape,         4},
    { 81, "Propeller Clockwise",                Shape,         5},
    { 82, "Propeller Counter-Clockwise",        Shape,         6},
    { 83, "Clock",                              Shape,         7},
    { 84, "Clock Counter-Clockwise",            Shape,         8},
    { 85, "Chaos Star",                         Shape,         9},
    { 86, "Window Washer",                      Shape,        10},
    { 87, "Triangles",                          Shape,        11},
    { 88, "Quarter Clock To Bottom Right",      Shape,        12},
    { 89, "Quarter Clock To Up Left",           Shape,        13},
    { 90, "Quarter Clock To Up Left",           Shape,        14},
    { 91, "Quarter Clock To Bottom Left",       Shape,        15},
    { 92, "Diamond In",                         Shape,        16},
    { 93, "Diamond Out",                        Shape,        17},
    { 94, "Diagonal Unfold From Corners 1",     Shape,        18},
    { 95, "Diagonal Unfold From Corners 2",     Shape,        19},
    { 96, "Random Horizontal Lines",            RandomPieces,  1},
    { 97, "Random Vertical Lines",              RandomPieces,  2},
    { 98, "Random Rectangles",                  RandomPieces,  3},
    { 99, "Random Ellipses",                    RandomPieces,  4},
    {100, "Random Large Ellipses",              RandomPieces,  5},
    {101, "Sweep From Inside Out",              Sweep,         1},
    {102, "Sweep From Outside In",              Sweep,         2},
    {103, "Zoom In",                            Zoom,          1},
    {104, "Zoom From Up Left",                  Zoom,          2},
    {105, "Zoom From Up Right",                 Zoom,          3},
    {106, "Zoom From Bottom Left",              Zoom,          4},
    {107, "Zoom From Bottom Right",             Zoom,          5},
    {108, "Zoom From Left",                     Zoom,          6},
    {109, "Zoom From Up",                       Zoom,          7},
    {110, "Zoom From Right",                    Zoom,          8},
    {111, "Zoom From Bottom",                   Zoom,          9},
    {112, "Zoom Door Close Horizontal",         Zoom,         10},
    {113, "Zoom Door Close Vertical",           Zoom,         11},
    {114, "Quattro Zoom In",                    Zoom,         12},
    {115, "Crossfade",                          Fade,          1},
    {116, "Fade To Black",                      Fade,          2},
}};
// clang-format on
}  // namespace effect_table_detail

// A reference to the detail array, so every reader sees one single table under a public name,
// while the using-enum shorthand stays inside the detail namespace.
inline constexpr const std::array<EffectRow, kEffectCount>& kEffectTable = effect_table_detail::kRows;

// Valid numbers are exactly 1 to kEffectCount; 0, the plain copy, and anything above 116 give
// false.
[[nodiscard]] constexpr bool isEffectNumber(int effect) {
  return effect >= 1 && effect <= kEffectCount;
}

// The row of an effect; nullptr for numbers outside 1..116.
[[nodiscard]] constexpr const EffectRow* effectRow(int effect) {
  // The range check comes first, so the index effect - 1 always lies inside the array: effect 65
  // gives index 64, Line Drop From Right, family row 1.
  return isEffectNumber(effect) ? &kEffectTable[std::size_t(effect - 1)] : nullptr;
}

// The effect's name; empty for numbers outside 1..116.
[[nodiscard]] constexpr std::string_view effectName(int effect) {
  const EffectRow* row = effectRow(effect);
  // Falls back to an empty view, which callers can tell apart from a real name because the order
  // check forbids empty names.
  return row ? row->name : std::string_view{};
}

// How many rows of the table a family has.
[[nodiscard]] constexpr int familyRowCount(EffectFamily family) {
  int count = 0;
  // Scans all 116 rows and stays usable in constant expressions: Unfold gives 42, Sweep gives 2,
  // and a family with no rows gives 0.
  for (const EffectRow& row : kEffectTable) count += row.family == family ? 1 : 0;
  return count;
}

// The family's name in lower case ("slide", "random pieces", ...).
[[nodiscard]] std::string_view effectFamilyName(EffectFamily family);

}  // namespace lantern
