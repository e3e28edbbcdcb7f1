#pragma once
// Where a picture lands in the window: the aspect-preserving fit and the
// destination rectangle of each size mode.
#include <optional>

#include "core/Fit.h"
#include "core/Random.h"
#include "core/Rect.h"

namespace lantern {

// The six size modes of an item (or of the Stretch setting).
enum class SizeMode : int {
  Fit = 0,               // scaled to fit, aspect kept, centred
  Stretch = 1,           // stretched over the whole window
  Centre = 2,            // unchanged, centred
  RandomPlace = 3,       // unchanged, at a random place
  ShrinkCentre = 4,      // unchanged when it fits, else fitted; centred
  ShrinkRandomPlace = 5  // unchanged when it fits, else fitted; random place
};

// The size mode an item uses: its own unless that is -1, else the setting.
[[nodiscard]] constexpr int effectiveSizeMode(int itemSizeMode, int stretchSetting) {
  return itemSizeMode != -1 ? itemSizeMode : stretchSetting;
}

// The rectangle of the window (area) that a w x h picture is drawn into in
// size mode `mode`. Random placements draw from rng; modes outside 0..5 are
// fitted and moved like mode 5's large pictures.
[[nodiscard]] Rect destinationRect(int mode, Size area, Size picture, Random& rng);

// The part of a picture drawn at `drawn` that lies inside a window `area`
// large, in the drawn picture's own coordinates (0, 0 being its top-left).
[[nodiscard]] Rect shownPart(Size area, const Rect& drawn);

// The size of that rectangle, known before any draw: random placements only
// move it.
[[nodiscard]] Size destinationSize(int mode, Size area, Size picture);

// The part of the picture, drawn at that size, that lies inside the window
// (0, 0 being its top-left), when no draw decides it: always, but for a
// random place of a picture larger than the window, which shows a random
// part of it.
[[nodiscard]] std::optional<Rect> shownPartBeforeDraws(int mode, Size area, Size picture);

}  // namespace lantern
