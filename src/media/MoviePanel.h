#pragma once
// Where a movie's panel goes on the primary screen, by the item's size mode.
// Unless it is fitted, the panel is one pixel larger than the movie both ways.
#include "core/Random.h"
#include "core/Rect.h"

namespace lantern::media {

// mode: the item's size mode; movie: the movie's rectangle, whose right and
// bottom give its size; screen: the primary screen. Random placements draw
// from rng (mode 3/5 style: the left offset first for a fitted movie, the
// top offset first otherwise).
[[nodiscard]] Rect PlaceMoviePanel(int mode, const Rect& movie, Size screen, Random& rng);

}  // namespace lantern::media
