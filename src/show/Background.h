#pragma once
// The background behind pictures that do not cover the window: a two-colour
// pattern in one of eight styles, and a background picture over it.
#include <cstdint>

#include "core/Bitmap32.h"
#include "core/Random.h"

namespace lantern {

// Paints the pattern over (0, 0)-(area.right, area.bottom) of the canvas
// (area's left and top are not used). Colours are 0x00BBGGRR. Shape i of a
// style with divisor D gets, per channel, c1 + MulDiv(i, c2 - c1, D). The
// pattern is drawn off screen and put onto the canvas in one copy. A style
// outside 1..8 paints a plain fill of colour 1.
void PaintBackground(Bitmap32& canvas, int style, std::uint32_t color1, std::uint32_t color2,
                     Rect area);

// The colour of shape `step` of `divisor` between colour 1 and colour 2, as a
// pixel. A divisor of 0 (a one-pixel-high area in styles 5 and 6) gives colour 1.
[[nodiscard]] Pixel colourStep(std::uint32_t color1, std::uint32_t color2, int step, int divisor);

// Background picture modes.
enum class BackPictureMode : int { Tile = 0, Stretch = 1, Centre = 2 };

// Draws the (premultiplied) picture onto the W x H area at (0, 0): 0 tiles it
// unscaled, 1 fits and stretches it smoothly, any other value centres it
// unscaled when it fits both ways and otherwise stretches it like 1. `own` is
// the picture's own size when it was decoded smaller (backgroundDrawnSize)
// or only its top-left part that can show was kept (a tiled picture larger
// than the area); empty: the picture's size.
void DrawBackgroundPicture(Bitmap32& canvas, int W, int H, int mode, const Bitmap32& picture,
                           Size own = {});

// The size a background picture of size `own` is drawn at in a W x H area by
// `mode`, or an empty size when it is drawn unscaled (it is then decoded
// whole).
[[nodiscard]] Size backgroundDrawnSize(int W, int H, int mode, Size own);

// A random colour 0x00BBGGRR (three independent channels) and style 1..8.
[[nodiscard]] std::uint32_t randomColorRef(Random& rng);
[[nodiscard]] int randomBackStyle(Random& rng);

}  // namespace lantern
