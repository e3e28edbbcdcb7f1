/*
 * Works out where a picture lands in a window for each size mode, and which part of it the window
 * shows. destinationRect dispatches on the mode to helpers that centre the picture, place it
 * randomly, fit it with truncating integers, or fit it and then shift it by random draws.
 * destinationSize and shownPartBeforeDraws run destinationRect with a throwaway generator, which
 * is enough to learn the results that random placement cannot change.
 */
#include "show/Placement.h"

#include <cstdlib>

#include "core/Rounding.h"

namespace lantern {
namespace {

// Offsets go negative when the picture is larger than the area: an area 800 wide and a picture
// 1000 wide give left -100, so the middle shows.
Rect centredUnscaled(Size area, Size pic) {
  const int left = (area.width - pic.width) / 2;
  const int top = (area.height - pic.height) / 2;
  return {left, top, left + pic.width, top + pic.height};
}

Rect randomUnscaled(Size area, Size pic, Random& rng) {
  const int dx = area.width - pic.width;
  const int dy = area.height - pic.height;
  // The offset takes the sign of dx, so a picture larger than the area is shifted up or left,
  // toward covering the window, rather than down or right.
  const int sx = dx > 0 ? 1 : -1;
  const int sy = dy > 0 ? 1 : -1;
  const int x = rng.below(std::abs(dx)) * sx;
  const int y = rng.below(std::abs(dy)) * sy;
  return {x, y, x + pic.width, y + pic.height};
}

// The fit with truncating integers that mode 0 uses (not FitRect).
Rect truncatingFit(Size area, Size pic) {
  const int W = area.width, H = area.height, w = pic.width, h = pic.height;
  if (w <= 0 || h <= 0) return Rect::fromSize(area);
  // When the area is relatively wider, the height fills and the width q = w*H/h is centred: area
  // 800x600 and picture 400x400 give q 600 and the rect {100, 0, 700, 600}.
  if (double(W) / w > double(H) / h) {
    const int q = wrappingMul32(w, H) / h;
    return {W / 2 - q / 2, 0, q / 2 + W / 2, H};
  }
  const int q = wrappingMul32(h, W) / w;
  return {0, H / 2 - q / 2, W, q / 2 + H / 2};
}

Rect fittedAndMoved(Size area, Size pic, Random& rng) {
  Rect r = FitRect(area.width, area.height, pic.width, pic.height);
  // A positive left is the margin on each side of the centred fit; the picture moves to a random
  // left within twice that margin and keeps its width.
  if (r.left > 0) {
    const int v = rng.below(2 * r.left);
    r.right = r.right - r.left + v;
    r.left = v;
  }
  if (r.top > 0) {
    const int v = rng.below(2 * r.top);
    r.bottom = r.bottom - r.top + v;
    r.top = v;
  }
  return r;
}

bool fits(Size area, Size pic) { return pic.width <= area.width && pic.height <= area.height; }

}  // namespace

Rect destinationRect(int mode, Size area, Size picture, Random& rng) {
  switch (static_cast<SizeMode>(mode)) {
    case SizeMode::Fit: return truncatingFit(area, picture);
    case SizeMode::Stretch: return Rect::fromSize(area);
    case SizeMode::Centre: return centredUnscaled(area, picture);
    case SizeMode::RandomPlace: return randomUnscaled(area, picture, rng);
    case SizeMode::ShrinkCentre:
      return fits(area, picture) ? centredUnscaled(area, picture)
                                 : FitRect(area.width, area.height, picture.width, picture.height);
    case SizeMode::ShrinkRandomPlace:
      return fits(area, picture) ? randomUnscaled(area, picture, rng)
                                 : fittedAndMoved(area, picture, rng);
  }
  // Only modes outside 0..5 reach this line.
  return fittedAndMoved(area, picture, rng);
}

Rect shownPart(Size area, const Rect& drawn) {
  return Rect::fromSize(area).intersected(drawn).translated(-drawn.left, -drawn.top);
}

Size destinationSize(int mode, Size area, Size picture) {
  Random unused;  // its draws only move the rectangle
  return destinationRect(mode, area, picture, unused).size();
}

std::optional<Rect> shownPartBeforeDraws(int mode, Size area, Size picture) {
  Random unused;
  const Rect r = destinationRect(mode, area, picture, unused);
  // The shown part is computed in the picture's own coordinates, so for a picture wholly inside
  // the window it equals the rect of the picture's size.
  const Rect seen = shownPart(area, r);
  switch (static_cast<SizeMode>(mode)) {
    case SizeMode::Fit:
    case SizeMode::Stretch:
    case SizeMode::Centre:
    case SizeMode::ShrinkCentre: return seen;  // no draws at all
    default:
      // A random place keeps a picture that fits wholly inside the window.
      if (seen == Rect::fromSize(r.size())) return seen;
      return std::nullopt;
  }
}

}  // namespace lantern
