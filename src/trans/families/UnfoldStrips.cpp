#include "trans/families/UnfoldStrips.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "trans/TableArithmetic.h"

namespace lantern::trans {
namespace {

// Whole numbers arrive as doubles; saturate them into int.
int toInt(double v) {
  if (!(v > double(INT_MIN))) return INT_MIN;  // also NaN
  if (!(v < double(INT_MAX))) return INT_MAX;
  return static_cast<int>(v);
}

using table::ceiling;
using table::nearest;
using table::quot;
bool odd(int v) { return v % 2 != 0; }

// The named terms of the tables. W, H and N are doubles so that W / N is the
// exact quotient; cx = ceil(W/N), cy = ceil(H/N), w2 = W div 2, h2 = H div 2.
struct Terms {
  double W, H, N;
  double cx, cy, w2, h2;
};

// Frames per line pass of the line effects: a fixed count capped so that a
// line is never thinner than a pixel, at least one so that nothing divides by 0.
double linePasses(double n, double half) { return std::max(1.0, std::min(n, half)); }

// Effects 47..56: thirty-two rows (or columns), odd and even ones of two of
// four kinds. A and B cross the window in the first N frames from either side,
// C and D wait N frames outside and cross it in the next N.
enum class Kind { A, B, C, D };
enum class Lines { Rows, Columns };

void interlaced(const Terms& t, StripList& s, Lines lines, Kind oddKind, Kind evenKind) {
  const double W = t.W, H = t.H, N = t.N;
  for (int r = 1; r <= 32; ++r) {
    const Kind k = odd(r) ? oddKind : evenKind;
    if (lines == Lines::Rows) {
      const double ry = ceiling(H * 0.03125), y = (r - 1) * ry;
      switch (k) {
        case Kind::A: s.add(0, y, t.cx, ry, N, W / N, 0); break;
        case Kind::B: s.add(W, y, -t.cx, ry, N + 1, -W / N, 0); break;
        case Kind::C: s.add(-W, y, t.cx, ry, 2 * N, W / N, 0); break;
        case Kind::D: s.add(2 * W, y, -t.cx, ry, 2 * N + 1, -W / N, 0); break;
      }
    } else {
      const double rx = ceiling(W * 0.03125), x = (r - 1) * rx;
      switch (k) {
        case Kind::A: s.add(x, 0, rx, t.cy, N, 0, H / N); break;
        case Kind::B: s.add(x, H, rx, -t.cy, N + 1, 0, -H / N); break;
        case Kind::C: s.add(x, -H, rx, t.cy, 2 * N, 0, H / N); break;
        case Kind::D: s.add(x, 2 * H, rx, -t.cy, 2 * N + 1, 0, -H / N); break;
      }
    }
  }
}

// Effects 57..60: vertical lines from one side and horizontal lines from one
// edge cross the window in the first K frames (F0, F1), then each comes back
// the other way in the next K (F3, F2). K comes from the height for both.
enum class Side { Left, Right };
enum class Edge { Top, Bottom };

void crossLines(const Terms& t, StripList& s, Side side, Edge edge) {
  const double W = t.W, H = t.H;
  const double K = linePasses(t.N, t.h2);
  const double lv = ceiling(W / K / 2), lh = ceiling(H / K / 2);
  const double lv2 = ceiling(W / K / 2 + 1), lh2 = ceiling(H / K / 2 + 1);
  if (side == Side::Left)
    s.add(0, 0, lv, H, K, W / K, 0);
  else
    s.add(W - 1, 0, -lv, H, K, -W / K, 0);
  if (edge == Edge::Bottom)
    s.add(0, H - 1, W, -lh, K, 0, -H / K);
  else
    s.add(0, 0, W, lh, K, 0, H / K);
  if (edge == Edge::Bottom)
    s.add(0, -H - 1, W, lh2, 2 * K, 0, H / K);
  else
    s.add(0, 2 * H, W, -lh2, 2 * K, 0, -H / K);
  if (side == Side::Left)
    s.add(2 * W, 0, -lv2, H, 2 * K, -W / K, 0);
  else
    s.add(-W - 1, 0, lv2, H, 2 * K, W / K, 0);
}

using Build = void (*)(const Terms&, StripList&);

struct UnfoldRow {
  int strips;  // slots the effect fills
  Build build;
};

// One row per effect, 23 to 64, each adding its strips F0, F1, ... in order.
// Each strip reads (X0, Y0, SizeX, SizeY, Steps, DX, DY).
constexpr std::array<UnfoldRow, 42> kEffects = {{
    // 23 Unfold From Left
    {1, [](const Terms& t, StripList& s) { s.add(0, 0, t.cx, t.H, t.N, t.W / t.N, 0); }},
    // 24 Unfold From Right
    {1, [](const Terms& t, StripList& s) { s.add(t.W, 0, -t.cx, t.H, t.N + 1, -t.W / t.N, 0); }},
    // 25 Unfold From Up
    {1, [](const Terms& t, StripList& s) { s.add(0, 0, t.W, t.cy, t.N, 0, t.H / t.N); }},
    // 26 Unfold From Bottom
    {1, [](const Terms& t, StripList& s) { s.add(0, t.H, t.W, -t.cy, t.N + 1, 0, -t.H / t.N); }},
    // 27 Unfold From Up Left: together a rectangle growing from the corner
    {2,
     [](const Terms& t, StripList& s) {
       const double W = t.W, H = t.H, N = t.N;
       s.add(0, -H, t.cx, H, N, W / N, H / N);
       s.add(-W, 0, W + t.cx, t.cy, N, W / N, H / N);
     }},
    // 28 Unfold From Up Right
    {2,
     [](const Terms& t, StripList& s) {
       const double W = t.W, H = t.H, N = t.N;
       s.add(W, -H, -t.cx, H, N + 1, -W / N, H / N);
       s.add(2 * W, 0, -(W + t.cx), t.cy, N + 1, -W / N, H / N);
     }},
    // 29 Unfold From Bottom Right
    {2,
     [](const Terms& t, StripList& s) {
       const double W = t.W, H = t.H, N = t.N;
       s.add(W, 2 * H, -t.cx, -H, N + 1, -W / N, -H / N);
       s.add(2 * W, H, -(W + t.cx), -t.cy, N + 1, -W / N, -H / N);
     }},
    // 30 Unfold From Bottom Left
    {2,
     [](const Terms& t, StripList& s) {
       const double W = t.W, H = t.H, N = t.N;
       s.add(0, 2 * H, t.cx, -H, N + 1, W / N, -H / N);
       s.add(-W, H, W + t.cx, -t.cy, N + 1, W / N, -H / N);
     }},
    // 31 Unfold From Both Sides
    {2,
     [](const Terms& t, StripList& s) {
       const double W = t.W, H = t.H, N = t.N;
       s.add(0, 0, ceiling(W / (2 * N)), H, N, W / (2 * N), 0);
       s.add(W, 0, -ceiling(W / (2 * N)), H, N + 1, -W / (2 * N), 0);
     }},
    // 32 Unfold From Middle To Sides
    {2,
     [](const Terms& t, StripList& s) {
       const double W = t.W, H = t.H, N = t.N;
       s.add(t.w2, 0, ceiling(W / (2 * N)), H, N, W / (2 * N), 0);
       s.add(t.w2, 0, -ceiling(W / (2 * N)), H, N + 1, -W / (2 * N), 0);
     }},
    // 33 Unfold From All Corners: quarter-size rectangles from outside each corner
    {4,
     [](const Terms& t, StripList& s) {
       const double W = t.W, H = t.H, N = t.N, w2 = t.w2, h2 = t.h2;
       s.add(-w2, -h2, w2, h2, N + 1, W / (2 * N), H / (2 * N));
       s.add(W + w2, H + h2, -w2, -h2, N + 1, -W / (2 * N), -H / (2 * N));
       s.add(W + w2, -h2, -w2, h2, N + 2, -W / (2 * N), H / (2 * N));
       s.add(-w2, H + h2, w2, -h2, N + 2, W / (2 * N), -H / (2 * N));
     }},
    // 34 Unfolding Iris: the quarters wiped in turn round the centre
    {4,
     [](const Terms& t, StripList& s) {
       const double W = t.W, H = t.H, N = t.N;
       s.add(0, 0, ceiling(W / (2 * N)), ceiling(H / 2), N + 1, W / (2 * N), 0);
       s.add(t.w2, 0, ceiling(W / 2), ceiling(H / (2 * N)), N + 1, 0, H / (2 * N));
       s.add(W, t.h2, ceiling(W / (2 * N)), ceiling(H / 2), N + 1, -W / (2 * N), 0);
       s.add(0, H, ceiling(W / 2), ceiling(H / (2 * N)), N + 1, 0, -H / (2 * N));
     }},
    // 35 Unfolding Vertical Jaws: ten columns, odd ones from the top
    {10,
     [](const Terms& t, StripList& s) {
       const double W = t.W, H = t.H, N = t.N;
       for (int v = 1; v <= 10; ++v) {
         const double x = nearest(W * (v - 1) / 10);
         if (odd(v))
           s.add(x, 0, ceiling(W / 10), t.cy, N, 0, H / N);
         else
           s.add(x, H, ceiling(W / 10), -t.cy, N + 1, 0, -H / N);
       }
     }},
    // 36 Unfolding Falling Columns: each column half a window higher up
    {10,
     [](const Terms& t, StripList& s) {
       const double W = t.W, H = t.H, N = t.N;
       for (int a = 0; a < 10; ++a)
         s.add(nearest(W * a / 10), nearest(0.5 * H * a - a * H), ceiling(W / 10), t.cy,
               a * quot(N, 2) + N, 0, H / N);
     }},
    // 37 Unfolding Horizontal Jaws: ten rows, odd ones from the left
    {10,
     [](const Terms& t, StripList& s) {
       const double W = t.W, H = t.H, N = t.N;
       for (int v = 1; v <= 10; ++v) {
         const double y = nearest(H * (v - 1) / 10);
         if (odd(v))
           s.add(0, y, t.cx, ceiling(H / 10), N, W / N, 0);
         else
           s.add(W, y, -t.cx, ceiling(H / 10), N + 1, -W / N, 0);
       }
     }},
    // 38 Unfolding Horizontal Columns: each row half a window further left
    {10,
     [](const Terms& t, StripList& s) {
       const double W = t.W, H = t.H, N = t.N;
       for (int a = 0; a < 10; ++a)
         s.add(nearest(0.5 * W * a - a * W), nearest(H * a / 10), t.cx, ceiling(H / 10),
               a * quot(N, 2) + N, W / N, 0);
     }},
    // 39 Vertical Two Part Unfold
    {2,
     [](const Terms& t, StripList& s) {
       const double W = t.W, H = t.H, N = t.N;
       s.add(0, 0, t.w2, t.cy, N, 0, H / N);
       s.add(t.w2, H, W, -t.cy, N + 1, 0, -H / N);
     }},
    // 40 Horizontal Two Part Unfold
    {2,
     [](const Terms& t, StripList& s) {
       const double W = t.W, H = t.H, N = t.N;
       s.add(0, 0, t.cx, t.h2, N, W / N, 0);
       s.add(W, t.h2, -t.cx, H, N + 1, -W / N, 0);
     }},
    // 41 Unfolding Columns Horizontally: ten bands, each met from both sides on
    // a diagonal; F0..F9 from the left, F10..F19 from the right
    {20,
     [](const Terms& t, StripList& s) {
       const double W = t.W, H = t.H, N = t.N;
       for (int a = 0; a < 10; ++a)
         s.add(nearest(0.75 * W * a - a * W), quot(H * a, 10), ceiling(W / N + 1),
               ceiling(H / 10), nearest(a * (0.15 * N) + N), W / N, 0);
       for (int v = 1, a = 0; v <= 10; ++v, ++a)
         s.add(nearest(v * W - 0.75 * W * a), quot(H * (11 - v), 10), -ceiling(W / N + 1),
               ceiling(H / 10), nearest(a * (0.15 * N) + N), -W / N, 0);
     }},
    // 42 Unfolding Columns Vertically: 41 turned by a quarter, but the strips
    // from below are cy high
    {20,
     [](const Terms& t, StripList& s) {
       const double W = t.W, H = t.H, N = t.N;
       for (int a = 0; a < 10; ++a)
         s.add(quot(W * a, 10), nearest(0.75 * H * a - a * H), ceiling(W / 10),
               ceiling(H / N + 1), nearest(a * (0.15 * N) + N), 0, H / N);
       for (int v = 1, a = 0; v <= 10; ++v, ++a)
         s.add(quot(W * (11 - v), 10), nearest(v * H - 0.75 * H * a), ceiling(W / 10), -t.cy,
               nearest(a * (0.15 * N) + N), 0, -H / N);
     }},
    // 43 Vertical Lines From Sides
    {2,
     [](const Terms& t, StripList& s) {
       const double W = t.W, H = t.H, K = linePasses(t.N, t.w2);
       s.add(0, 0, ceiling(W / K / 2), H, K, W / K, 0);
       s.add(W, 0, -ceiling(W / K / 2), H, K, -W / K, 0);
     }},
    // 44 Horizontal Lines From Up & Bottom
    {2,
     [](const Terms& t, StripList& s) {
       const double W = t.W, H = t.H, K = linePasses(t.N, t.h2);
       s.add(0, 0, W, ceiling(H / K / 2), K, 0, H / K);
       s.add(0, H, W, -ceiling(H / K / 2), K, 0, -H / K);
     }},
    // 45 Vertical Lines From Left & Back
    {2,
     [](const Terms& t, StripList& s) {
       const double W = t.W, H = t.H, K = linePasses(t.N, t.w2);
       s.add(0, 0, ceiling(W / K / 2), H, K, W / K, 0);
       s.add(2 * W, 0, -ceiling(W / K / 2 + 1), H, 2 * K, -W / K, 0);
     }},
    // 46 Horizontal Lines From Up & Back
    {2,
     [](const Terms& t, StripList& s) {
       const double W = t.W, H = t.H, K = linePasses(t.N, t.h2);
       s.add(0, 0, W, ceiling(H / K / 2), K, 0, H / K);
       s.add(0, 2 * H, W, -ceiling(H / K / 2 + 1), 2 * K, 0, -H / K);
     }},
    // 47..51 Horizontal Lines From Left / Right / Left & Back / Right & Back /
    // Both Sides
    {32, [](const Terms& t, StripList& s) { interlaced(t, s, Lines::Rows, Kind::A, Kind::C); }},
    {32, [](const Terms& t, StripList& s) { interlaced(t, s, Lines::Rows, Kind::B, Kind::D); }},
    {32, [](const Terms& t, StripList& s) { interlaced(t, s, Lines::Rows, Kind::A, Kind::D); }},
    {32, [](const Terms& t, StripList& s) { interlaced(t, s, Lines::Rows, Kind::B, Kind::C); }},
    {32, [](const Terms& t, StripList& s) { interlaced(t, s, Lines::Rows, Kind::A, Kind::B); }},
    // 52..56 Vertical Lines From Up / Bottom / Up & Back / Bottom & Back /
    // Up & Bottom
    {32, [](const Terms& t, StripList& s) { interlaced(t, s, Lines::Columns, Kind::A, Kind::C); }},
    {32, [](const Terms& t, StripList& s) { interlaced(t, s, Lines::Columns, Kind::B, Kind::D); }},
    {32, [](const Terms& t, StripList& s) { interlaced(t, s, Lines::Columns, Kind::A, Kind::D); }},
    {32, [](const Terms& t, StripList& s) { interlaced(t, s, Lines::Columns, Kind::B, Kind::C); }},
    {32, [](const Terms& t, StripList& s) { interlaced(t, s, Lines::Columns, Kind::A, Kind::B); }},
    // 57..60 Cross Lines From Bottom Left / Up Left / Bottom Right / Up Right
    {4, [](const Terms& t, StripList& s) { crossLines(t, s, Side::Left, Edge::Bottom); }},
    {4, [](const Terms& t, StripList& s) { crossLines(t, s, Side::Left, Edge::Top); }},
    {4, [](const Terms& t, StripList& s) { crossLines(t, s, Side::Right, Edge::Bottom); }},
    {4, [](const Terms& t, StripList& s) { crossLines(t, s, Side::Right, Edge::Top); }},
    // 61 Sweep From Left: ten columns one after another, odd ones down, even
    // ones up; column j starts (j-1)*K frames after the first
    {10,
     [](const Terms& t, StripList& s) {
       const double W = t.W, H = t.H, K = std::max(4.0, quot(t.N, 3));
       for (int j = 1; j <= 10; ++j) {
         const double x = nearest(W * (j - 1) / 10);
         if (odd(j))
           s.add(x, -(j - 1) * H, ceiling(W / 10), ceiling(H / K), K * j, 0, H / K);
         else
           s.add(x, j * H, ceiling(W / 10), -ceiling(H / K), K * j + 1, 0, -H / K);
       }
     }},
    // 62 Sweep From Up: ten rows, odd ones rightwards, even ones leftwards
    {10,
     [](const Terms& t, StripList& s) {
       const double W = t.W, H = t.H, K = std::max(4.0, quot(t.N, 3));
       for (int j = 1; j <= 10; ++j) {
         const double y = nearest(H * (j - 1) / 10);
         if (odd(j))
           s.add(-(j - 1) * W, y, ceiling(W / K), ceiling(H / 10), K * j, W / K, 0);
         else
           s.add(j * W, y, -ceiling(W / K), ceiling(H / 10), K * j + 1, -W / K, 0);
       }
     }},
    // 63 Download From Left: four passes, pass p fills the p-th quarter of
    // every band W/K wide; K comes from the height here too
    {4,
     [](const Terms& t, StripList& s) {
       const double W = t.W, H = t.H, K = std::max(1.0, std::min(quot(t.N, 4), quot(H, 4)));
       const double q = ceiling(W / K / 4);
       for (int p = 0; p < 4; ++p) s.add(p * q - p * W, 0, q, H, (p + 1) * K, W / K, 0);
     }},
    // 64 Download From Up
    {4,
     [](const Terms& t, StripList& s) {
       const double W = t.W, H = t.H, K = std::max(1.0, std::min(quot(t.N, 4), quot(H, 4)));
       const double q = ceiling(H / K / 4);
       for (int p = 0; p < 4; ++p) s.add(0, p * q - p * H, W, q, (p + 1) * K, 0, H / K);
     }},
}};

const UnfoldRow* rowOf(int subNumber) {
  if (subNumber < 1 || subNumber > int(kEffects.size())) return nullptr;
  return &kEffects[static_cast<std::size_t>(subNumber - 1)];
}

}  // namespace

void StripList::add(double x0, double y0, double sizeX, double sizeY, double steps, double dx,
                    double dy) {
  assert(count_ < kCapacity);
  if (count_ >= kCapacity) return;
  items_[static_cast<std::size_t>(count_++)] = {toInt(x0),    toInt(y0),    toInt(sizeX),
                                                toInt(sizeY), toInt(steps), dx,
                                                dy};
}

int unfoldStripCount(int subNumber) {
  const UnfoldRow* row = rowOf(subNumber);
  return row ? row->strips : 0;
}

StripList unfoldStrips(int subNumber, Size picture, int frameCount) {
  StripList strips;
  const UnfoldRow* row = rowOf(subNumber);
  if (!row) return strips;
  const double W = std::max(picture.width, 0), H = std::max(picture.height, 0);
  const double N = std::max(frameCount, 1);
  const Terms terms{W, H, N, ceiling(W / N), ceiling(H / N), quot(W, 2), quot(H, 2)};
  row->build(terms, strips);
  return strips;
}

}  // namespace lantern::trans
