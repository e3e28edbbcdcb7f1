#include "show/Background.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "core/Blit.h"
#include "core/Color.h"
#include "core/Rounding.h"
#include "core/ScanConverter.h"
#include "core/Span.h"
#include "core/Trace.h"
#include "show/Blend.h"
#include "show/Placement.h"

namespace lantern {
namespace {

// Pixels whose centres lie in [a, b).
Span centresIn(double a, double b) {
  return {static_cast<int>(std::ceil(a - 0.5)), static_cast<int>(std::ceil(b - 0.5))};
}

// The row's span of the ellipse inscribed in the box (corners in any order).
Span ellipseSpan(Rect box, int y) {
  box = box.normalized();
  const double a = box.width() / 2.0, b = box.height() / 2.0;
  if (a <= 0 || b <= 0) return {};
  const double cx = box.left + a, cy = box.top + b;
  const double t = (y + 0.5 - cy) / b;
  if (t <= -1 || t >= 1) return {};
  const double dx = a * std::sqrt(1 - t * t);
  return centresIn(cx - dx, cx + dx);
}

void fillSpan(Pixel* row, Span s, int width, Pixel colour) {
  s.left = std::max(s.left, 0);
  s.right = std::min(s.right, width);
  if (!s.isEmpty()) std::fill(row + s.left, row + s.right, colour);
}

// Nested shapes (each later one inside the earlier ones) are painted from the
// last to the first, writing only pixels that no later shape covers: every
// pixel is written once and gets the colour of the last shape over it, as if
// they had been painted in order.
class CoveredRow {
 public:
  void reset() { spans_.clear(); }
  void paint(Pixel* row, int width, Span s, Pixel colour) {
    s.left = std::max(s.left, 0);
    s.right = std::min(s.right, width);
    if (s.isEmpty()) return;
    int x = s.left;
    for (const Span& c : spans_) {
      if (c.right <= x) continue;
      if (c.left >= s.right) break;
      if (c.left > x) std::fill(row + x, row + c.left, colour);
      x = std::max(x, c.right);
    }
    if (x < s.right) std::fill(row + x, row + s.right, colour);
    merge(s);
  }

 private:
  void merge(Span s) {
    // Nested shapes keep the covered part of a row one interval: grow it in place.
    if (spans_.empty()) {
      spans_.push_back(s);
      return;
    }
    if (spans_.size() == 1 && s.right >= spans_[0].left && s.left <= spans_[0].right) {
      spans_[0] = {std::min(s.left, spans_[0].left), std::max(s.right, spans_[0].right)};
      return;
    }
    scratch_.clear();
    bool placed = false;
    for (const Span& c : spans_) {
      if (c.right < s.left) {
        scratch_.push_back(c);
      } else if (c.left > s.right) {
        if (!placed) scratch_.push_back(s), placed = true;
        scratch_.push_back(c);
      } else {
        s.left = std::min(s.left, c.left);
        s.right = std::max(s.right, c.right);
      }
    }
    if (!placed) scratch_.push_back(s);
    spans_.swap(scratch_);
  }
  std::vector<Span> spans_;
  std::vector<Span> scratch_;
};

struct StepColours {
  std::uint32_t c1, c2;
  int divisor;
  [[nodiscard]] Pixel operator()(int i) const { return colourStep(c1, c2, i, divisor); }
};

// Nested shapes given by their span on a row, painted as described above.
template <class SpanOf>
void paintNested(Bitmap32& bmp, int count, StepColours colours, SpanOf spanOf) {
  std::vector<Pixel> palette(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) palette[std::size_t(i)] = colours(i);
  CoveredRow covered;
  for (int y = 0; y < bmp.height(); ++y) {
    covered.reset();
    Pixel* row = bmp.scanline(y);
    for (int i = count - 1; i >= 0; --i)
      covered.paint(row, bmp.width(), spanOf(i, y), palette[std::size_t(i)]);
    // Pixels that no shape reaches (the corners of a very oblong area in the
    // ellipse style) take colour 1, the outermost colour.
    covered.paint(row, bmp.width(), {0, bmp.width()}, palette[0]);
  }
}

// Patterns that only change across the width: paint the first row, copy it down.
void replicateFirstRow(Bitmap32& bmp) {
  for (int y = 1; y < bmp.height(); ++y) std::copy_n(bmp.scanline(0), bmp.width(), bmp.scanline(y));
}

void paintBands(Bitmap32& bmp, StepColours colours, bool horizontal) {
  const int W = bmp.width(), H = bmp.height();
  for (int i = 0; i <= 255; ++i) {
    const Pixel c = colours(i);
    if (horizontal)
      fillRect(bmp, {0, mulDiv(i, H, 256), W, mulDiv(i + 1, H, 256)}, c);
    else
      fillRect(bmp, {mulDiv(i, W, 256), 0, mulDiv(i + 1, W, 256), 1}, c);
  }
  if (!horizontal) replicateFirstRow(bmp);
}

void paintMirroredLines(Bitmap32& bmp, std::uint32_t c1, std::uint32_t c2, bool rows) {
  const int W = bmp.width(), H = bmp.height();
  const int R = (rows ? H : W) / 2;
  const StepColours colours{c1, c2, R};
  for (int i = 0; i <= R; ++i) {
    const Pixel c = colours(i);
    if (rows) {
      fillRect(bmp, {0, i, W, i + 1}, c);
      fillRect(bmp, {0, H - i - 1, W, H - i}, c);
    } else {
      fillRect(bmp, {i, 0, i + 1, 1}, c);
      fillRect(bmp, {W - i - 1, 0, W - i, 1}, c);
    }
  }
  if (!rows) replicateFirstRow(bmp);
}

void paintEllipses(Bitmap32& bmp, StepColours colours) {
  const double W = bmp.width(), H = bmp.height();
  const double dx = (W / 4 + W / 2) / 155, dy = (H / 4 + H / 2) / 155;
  std::vector<Rect> boxes(156);
  double x1 = -W / 4, y1 = -H / 4, x2 = W + W / 4 + 4, y2 = H + H / 4 + 4;
  for (int i = 0; i <= 155; ++i) {
    x1 += dx, x2 -= dx, y1 += dy, y2 -= dy;
    boxes[std::size_t(i)] = {int(x1), int(y1), int(x2), int(y2)};
  }
  paintNested(bmp, 156, colours,
              [&](int i, int y) { return ellipseSpan(boxes[std::size_t(i)], y); });
}

void paintRectangles(Bitmap32& bmp, StepColours colours) {
  const double dx = (bmp.width() / 2.0) / 255, dy = (bmp.height() / 2.0) / 255;
  std::vector<Rect> rects(256);
  double x1 = 0, y1 = 0, x2 = bmp.width(), y2 = bmp.height();
  for (int i = 0; i <= 255; ++i) {
    rects[std::size_t(i)] = {int(x1), int(y1), int(x2), int(y2)};
    x1 += dx, x2 -= dx, y1 += dy, y2 -= dy;
  }
  paintNested(bmp, 256, colours, [&](int i, int y) {
    const Rect& r = rects[std::size_t(i)];
    return (y >= r.top && y < r.bottom) ? Span{r.left, r.right} : Span{};
  });
}

void paintFans(Bitmap32& bmp, StepColours colours) {
  const int W = bmp.width(), H = bmp.height();
  const Point c{W / 2, H / 2};
  ScanConverter scan;
  for (int i = 0; i <= 255; ++i) {
    const int xi = mulDiv(i, W, 255), xj = mulDiv(i + 1, W, 255);
    const int yi = mulDiv(i, H, 255), yj = mulDiv(i + 1, H, 255);
    const Point tris[4][3] = {
        {c, {0, yi}, {0, yj}},
        {c, {W, H - yi}, {W, H - yj}},
        {c, {xi, 0}, {xj, 0}},
        {c, {W - xi, H}, {W - xj, H}},
    };
    const Pixel colour = colours(i);
    for (const auto& t : tris) {
      scan.start(t, 0, H);
      scan.scanRest([&](int y, Span s) { fillSpan(bmp.scanline(y), s, W, colour); });
    }
  }
}

void paintQuadrilaterals(Bitmap32& bmp, StepColours colours) {
  const int W = bmp.width(), H = bmp.height();
  // Every quadrilateral is scanned row by row as paintNested walks down.
  std::vector<ScanConverter> quads(256);
  for (int i = 0; i <= 255; ++i) {
    const int x = mulDiv(i, W / 2, 255), y = mulDiv(i, H / 2, 255);
    const Point corners[4] = {{x, y}, {0, H}, {W - x, H - y}, {W, 0}};
    quads[std::size_t(i)].start(corners, 0, H);
  }
  // Two corners lie on each diagonal, on either side of the centre: the
  // shapes are convex, one span a row.
  paintNested(bmp, 256, colours, [&](int i, int y) {
    ScanConverter& q = quads[std::size_t(i)];
    if (q.done() || q.row() != y) return Span{};
    const std::span<const Span> spans = q.nextRow();
    return spans.empty() ? Span{} : Span{spans.front().left, spans.back().right};
  });
}

}  // namespace

Pixel colourStep(std::uint32_t color1, std::uint32_t color2, int step, int divisor) {
  const Color32 a = Color32::fromColorRef(color1), b = Color32::fromColorRef(color2);
  if (divisor == 0) return a.pixel();
  auto channel = [&](int c1, int c2) {
    return static_cast<std::uint8_t>(std::clamp(c1 + mulDiv(step, c2 - c1, divisor), 0, 255));
  };
  return Color32{channel(a.r, b.r), channel(a.g, b.g), channel(a.b, b.b), 255}.pixel();
}

void PaintBackground(Bitmap32& canvas, int style, std::uint32_t color1, std::uint32_t color2,
                     Rect area) {
  const int W = area.right, H = area.bottom;
  if (W <= 0 || H <= 0) return;
  // A pattern over the whole canvas is painted in place (every style writes
  // every pixel); a part of it is built in a scratch picture kept between
  // calls, then copied.
  const bool whole = canvas.width() == W && canvas.height() == H;
  thread_local Bitmap32 part;
  if (!whole) part.resize(W, H);
  Bitmap32& scratch = whole ? canvas : part;
  switch (style) {
    case 1: paintBands(scratch, {color1, color2, 255}, true); break;
    case 2: paintBands(scratch, {color1, color2, 255}, false); break;
    case 3: paintEllipses(scratch, {color1, color2, 155}); break;
    case 4: paintRectangles(scratch, {color1, color2, 255}); break;
    case 5: paintMirroredLines(scratch, color1, color2, true); break;
    case 6: paintMirroredLines(scratch, color1, color2, false); break;
    case 7:
      scratch.fill(Color32::fromColorRef(color1).pixel());
      paintFans(scratch, {color1, color2, 255});
      break;
    case 8: paintQuadrilaterals(scratch, {color1, color2, 255}); break;
    default: scratch.fill(Color32::fromColorRef(color1).pixel()); break;
  }
  if (!whole) copyRect(canvas, {0, 0}, part, part.rect());
}

Size backgroundDrawnSize(int W, int H, int mode, Size own) {
  if (W <= 0 || H <= 0 || own.isEmpty()) return {};
  switch (static_cast<BackPictureMode>(mode)) {
    case BackPictureMode::Tile: return {};
    case BackPictureMode::Stretch: break;
    case BackPictureMode::Centre:
    default:
      if (W >= own.width && H >= own.height) return {};
  }
  return FitRect(W, H, own.width, own.height).size();
}

void DrawBackgroundPicture(Bitmap32& canvas, int W, int H, int mode, const Bitmap32& picture, Size own) {
  Trace("Stretch mode = " + std::to_string(mode));
  if (W <= 0 || H <= 0) return;
  if (own.isEmpty()) own = picture.size();
  // Placement follows the picture's own size; drawing, the pixels at hand.
  const int w = own.width, h = own.height;
  auto stretched = [&] { StretchDrawSmooth(picture, canvas, FitRect(W, H, w, h), W, H); };
  switch (static_cast<BackPictureMode>(mode)) {
    case BackPictureMode::Tile:
      if (w <= 0 || h <= 0 || picture.isEmpty()) return;
      for (int y = 0; y < H; y += h)
        for (int x = 0; x < W; x += w) drawUnscaled(picture, canvas, {x, y}, {W, H});
      return;
    case BackPictureMode::Stretch: stretched(); return;
    case BackPictureMode::Centre:
    default: {
      const int dx = (W - w) / 2, dy = (H - h) / 2;
      if (dx >= 0 && dy >= 0)
        drawUnscaled(picture, canvas, {dx, dy}, {W, H});
      else
        stretched();
      return;
    }
  }
}

std::uint32_t randomColorRef(Random& rng) {
  const std::uint32_t r = std::uint32_t(rng.below(256));
  const std::uint32_t g = std::uint32_t(rng.below(256));
  const std::uint32_t b = std::uint32_t(rng.below(256));
  return r | (g << 8) | (b << 16);
}

int randomBackStyle(Random& rng) { return rng.between(1, 8); }

}  // namespace lantern
