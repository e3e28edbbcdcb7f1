/*
 * Keeps the display name of every numbered transition effect in one table, indexed by effect
 * number minus one, and answers name lookups from it. The grouped ranges follow the family split
 * that the family routines use, so an entry's position is what ties it to its effect, and moving
 * an entry renames a different effect. Lookups return views of string literals, which live for the
 * whole program, so callers may keep the views.
 */
#include "trans/EffectCatalogue.h"

#include <array>

namespace lantern::trans {
namespace {

// The array is sized by kEffectCount. A list with more entries fails to compile. A list with fewer
// would leave the last numbers with empty views, which effectName's callers could not tell apart
// from an unknown number.
constexpr std::array<std::string_view, kEffectCount> kNames = {
    // 1..22: slides, doors, jaws, columns, blinds
    "Slide From Up Left", "Slide From Up Right", "Slide From Bottom Right",
    "Slide From Bottom Left", "Slide From Left", "Slide From Right", "Slide From Bottom",
    "Slide From Up", "Door Close", "Door Open", "Close From Corners", "Iris Close",
    "Sliding Jaws Vertical", "Falling Columns", "Sliding Jaws Horizontal", "Sliding Columns",
    "Vertical Two Part Slide", "Horizontal Two Part Slide", "Sliding Columns From Sides",
    "Sliding Columns From Up & Bottom", "Blinds Slide Right", "Blinds Slide Left",
    // 23..64: unfolds, lines, sweeps, downloads
    "Unfold From Left", "Unfold From Right", "Unfold From Up", "Unfold From Bottom",
    "Unfold From Up Left", "Unfold From Up Right", "Unfold From Bottom Right",
    "Unfold From Bottom Left", "Unfold From Both Sides", "Unfold From Middle To Sides",
    "Unfold From All Corners", "Unfolding Iris", "Unfolding Vertical Jaws",
    "Unfolding Falling Columns", "Unfolding Horizontal Jaws", "Unfolding Horizontal Columns",
    "Vertical Two Part Unfold", "Horizontal Two Part Unfold", "Unfolding Columns Horizontally",
    "Unfolding Columns Vertically", "Vertical Lines From Sides",
    "Horizontal Lines From Up & Bottom", "Vertical Lines From Left & Back",
    "Horizontal Lines From Up & Back", "Horizontal Lines From Left",
    "Horizontal Lines From Right", "Horizontal Lines From Left & Back",
    "Horizontal Lines From Right & Back", "Horizontal Lines From Both Sides",
    "Vertical Lines From Up", "Vertical Lines From Bottom", "Vertical Lines From Up & Back",
    "Vertical Lines From Bottom & Back", "Vertical Lines From Up & Bottom",
    "Cross Lines From Bottom Left", "Cross Lines From Up Left", "Cross Lines From Bottom Right",
    "Cross Lines From Up Right", "Sweep From Left", "Sweep From Up", "Download From Left",
    "Download From Up",
    // 65..100: line drops, boxes, ellipses, shapes, random pieces
    "Line Drop From Right", "Line Drop From Left", "Line Drop From Bottom",
    "Line Drop From Up", "Box Out", "Box In", "Ellipse Out", "Ellipse In",
    "Ellipse From Left", "Ellipse From Right", "Ellipse From Up", "Ellipse From Bottom",
    "Diagonal Unfold From Up Left", "Diagonal Unfold From Up Right",
    "Diagonal Unfold From Bottom Right", "Diagonal Unfold From Bottom Left",
    "Propeller Clockwise", "Propeller Counter-Clockwise", "Clock", "Clock Counter-Clockwise",
    "Chaos Star", "Window Washer", "Triangles", "Quarter Clock To Bottom Right",
    "Quarter Clock To Up Left", "Quarter Clock To Up Left", "Quarter Clock To Bottom Left",
    "Diamond In", "Diamond Out", "Diagonal Unfold From Corners 1",
    "Diagonal Unfold From Corners 2", "Random Horizontal Lines", "Random Vertical Lines",
    "Random Rectangles", "Random Ellipses", "Random Large Ellipses",
    // 101..116: sweeps, zooms, fades
    "Sweep From Inside Out", "Sweep From Outside In", "Zoom In", "Zoom From Up Left",
    "Zoom From Up Right", "Zoom From Bottom Left", "Zoom From Bottom Right", "Zoom From Left",
    "Zoom From Up", "Zoom From Right", "Zoom From Bottom", "Zoom Door Close Horizontal",
    "Zoom Door Close Vertical", "Quattro Zoom In", "Crossfade", "Fade To Black",
};

}  // namespace

// For example, effect 1 maps to index 0, "Slide From Up Left", and effect 116 maps to index 115,
// "Fade To Black".
std::string_view effectName(int effect) {
  // The range test runs before the array is read, so 0 (no effect), negatives and 117 upwards
  // return an empty view instead of indexing outside the table.
  return isEffectNumber(effect) ? kNames[std::size_t(effect - 1)] : std::string_view{};
}

}  // namespace lantern::trans
