/*
 * Computes the movie panel's screen rectangle from the size mode. Mode 1 fills the screen. Modes 2
 * and 4 centre a movie that fits. Mode 0, and modes 2 and 4 when the movie does not fit, fit it to
 * the screen. Any other mode places it at random.
 */
#include "media/MoviePanel.h"

#include "core/Fit.h"

namespace lantern::media {

Rect PlaceMoviePanel(int mode, const Rect& movie, Size screen, Random& rng) {
  const int SW = screen.width, SH = screen.height;
  const int w = movie.width(), h = movie.height();
  const bool fits = w <= SW && h <= SH;
  const bool centred = mode == 2 || mode == 4;

  if (mode == 1) return {0, 0, SW, SH};
  if (centred && fits) {
    // For right 639 and bottom 479 on a 1024 x 768 screen, the panel is 640 x 480 at left 512 -
    // 320 = 192 and top 384 - 240 = 144.
    const int width = movie.right + 1, height = movie.bottom + 1;
    const int top = SH / 2 - height / 2;
    const int left = SW / 2 - width / 2;
    return Rect::fromXYWH(left, top, width, height);
  }
  if (mode == 0 || centred) {
    const Rect f = FitRect(SW, SH, w + 1, h + 1);
    return Rect::fromXYWH(f.left, f.top, f.width() + 1, f.height() + 1);
  }
  if (!fits) {
    const Rect f = FitRect(SW, SH, w, h);
    const int left = rng.below(SW - f.width());
    const int top = rng.below(SH - f.height());
    return Rect::fromXYWH(left, top, f.width(), f.height());
  }
  const int width = movie.right + 1, height = movie.bottom + 1;
  const int top = rng.below(SH - height);
  const int left = rng.below(SW - width);
  return Rect::fromXYWH(left, top, width, height);
}

}  // namespace lantern::media
