// Shapes: every frame reveals the new picture through one or more triangles
// built from the frame counter alone; the work picture keeps what earlier
// frames revealed, so the triangles sweep, unfold or spread over the screen.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "trans/EffectFamilies.h"
#include "trans/RegionReveal.h"
#include "trans/TableArithmetic.h"

namespace lantern::trans {
namespace {

using table::ceilingInt;
using table::nearestInt;

struct ShapeFrame {
  int w, h, n, i;
  int cx, cy;
  Point c;  // the centre (cx, cy)

  // ceil(k × i × v / N): the product is exact, the division real.
  [[nodiscard]] int part(int v, int k = 1) const { return ceilingInt(double(k) * i * v / n); }
  [[nodiscard]] int a() const { return part(w); }
  [[nodiscard]] int b() const { return part(h); }
  [[nodiscard]] int a2() const { return part(w, 2); }
  [[nodiscard]] int b2() const { return part(h, 2); }
  // The quarter clocks' tip: s now, s' one frame earlier, and the real i (W + H) / N.
  [[nodiscard]] double walked() const { return double(i) * (w + h) / n; }
  [[nodiscard]] int s() const { return ceilingInt(walked()); }
  [[nodiscard]] int sBefore() const { return ceilingInt(double(i - 1) * (w + h) / n); }
  // Hand of the clocks: ceil((i - q) × 4 × v / N), q = the quarter's first real frame.
  [[nodiscard]] int hand(double q, int v) const { return ceilingInt((i - q) * 4 * v / n); }
};

enum class Length {
  ZeroToN,      // frames i = 0 .. N
  TriangleGrid  // frames i = 0 .. M, then one frame more (87)
};

struct ShapeMember {
  Length length;
  int triangleCount;  // per frame, at most
  void (*triangles)(const ShapeFrame& f, RegionBuilder& out);
};

// The triangle-grid member: from frame M = ceil(N / 2) on the legs are two
// grid cells and cover the screen; its last frame is built with i = N + 1.
void triangleGrid(const ShapeFrame& f, RegionBuilder& out) {
  const int m = ceilInt(f.n / 2.0);
  const int i = f.i > m ? f.n + 1 : f.i;
  const int tx = ceilingInt(double(i) * f.w / m / 3), ty = ceilingInt(double(i) * f.h / m / 3);
  out.addTriangle({0, 0}, {0, ty}, {tx, 0});
  for (int j = 0; j <= 6; ++j) {
    for (int k = 0; k <= 6; ++k) {
      const int gx = j * f.w / 6, gy = k * f.h / 6;
      out.addTriangle({gx, gy}, {gx, gy + ty}, {gx + tx, gy});
    }
  }
}

using F = ShapeFrame;
using B = RegionBuilder;

// 77..95. Triangles listed together in one member are united.
const std::array<ShapeMember, 19> kMembers = {{
    // 77 "Diagonal Unfold From Up Left"
    {Length::ZeroToN, 1, [](const F& f, B& o) { o.addTriangle({0, 0}, {0, f.b2()}, {f.a2(), 0}); }},
    // 78 "Diagonal Unfold From Up Right"
    {Length::ZeroToN, 1,
     [](const F& f, B& o) { o.addTriangle({f.w, 0}, {f.w, f.b2()}, {f.w - f.a2(), 0}); }},
    // 79 "Diagonal Unfold From Bottom Right"
    {Length::ZeroToN, 1,
     [](const F& f, B& o) { o.addTriangle({f.w, f.h}, {f.w, f.h - f.b2()}, {f.w - f.a2(), f.h}); }},
    // 80 "Diagonal Unfold From Bottom Left"
    {Length::ZeroToN, 1,
     [](const F& f, B& o) { o.addTriangle({0, f.h}, {0, f.h - f.b2()}, {f.a2(), f.h}); }},
    // 81 "Propeller Clockwise"
    {Length::ZeroToN, 4,
     [](const F& f, B& o) {
       o.addTriangle({0, 0}, f.c, {f.a(), 0});
       o.addTriangle({0, f.h}, f.c, {0, f.h - f.b()});
       o.addTriangle({f.w, f.h}, f.c, {f.w - f.a(), f.h});
       o.addTriangle({f.w, 0}, f.c, {f.w, f.b()});
     }},
    // 82 "Propeller Counter-Clockwise"
    {Length::ZeroToN, 4,
     [](const F& f, B& o) {
       o.addTriangle({f.w, 0}, f.c, {f.w - f.a(), 0});
       o.addTriangle({0, 0}, f.c, {0, f.b()});
       o.addTriangle({0, f.h}, f.c, {f.a(), f.h});
       o.addTriangle({f.w, f.h}, f.c, {f.w, f.h - f.b()});
     }},
    // 83 "Clock": a hand from the centre sweeps the edges clockwise from the
    // top-left corner, a quarter per N / 4 frames.
    {Length::ZeroToN, 1,
     [](const F& f, B& o) {
       const double q = f.n / 4.0;
       if (f.i <= q) o.addTriangle({0, 0}, f.c, {f.part(f.w, 4), 0});
       else if (f.i <= 2 * q) o.addTriangle({f.w, 0}, f.c, {f.w, f.hand(q, f.h)});
       else if (f.i <= 3 * q) o.addTriangle({f.w, f.h}, f.c, {f.w - f.hand(2 * q, f.w), f.h});
       else o.addTriangle({0, f.h}, f.c, {0, f.h - f.hand(3 * q, f.h)});
     }},
    // 84 "Clock Counter-Clockwise"
    {Length::ZeroToN, 1,
     [](const F& f, B& o) {
       const double q = f.n / 4.0;
       if (f.i <= q) o.addTriangle({0, 0}, f.c, {0, f.part(f.h, 4)});
       else if (f.i <= 2 * q) o.addTriangle({0, f.h}, f.c, {f.hand(q, f.w), f.h});
       else if (f.i <= 3 * q) o.addTriangle({f.w, f.h}, f.c, {f.w, f.h - f.hand(2 * q, f.h)});
       else o.addTriangle({f.w, 0}, f.c, {f.w - f.hand(3 * q, f.w), 0});
     }},
    // 85 "Chaos Star": tips one radian further round per frame, their distance
    // growing with i. Both take their horizontal offset from H, their vertical
    // one from W, and cx as the base of both coordinates; the star leaves gaps
    // that the final repaint fills.
    {Length::ZeroToN, 1,
     [](const F& f, B& o) {
       const auto tip = [&](double angle) {
         return Point{f.cx + nearestInt(std::cos(angle) * f.i * f.h / f.n),
                      f.cx + nearestInt(std::sin(angle) * f.i * f.w / f.n)};
       };
       o.addTriangle(f.c, tip(f.i), tip(f.i + std::numbers::pi / 2));
     }},
    // 86 "Window Washer"
    {Length::ZeroToN, 2,
     [](const F& f, B& o) {
       o.addTriangle({0, 0}, {0, f.h}, {f.a(), f.h - f.b()});
       o.addTriangle({f.w, f.h}, {f.w, 0}, {f.w - f.a(), f.b()});
     }},
    // 87 "Triangles"
    {Length::TriangleGrid, 50, triangleGrid},
    // 88 "Quarter Clock To Bottom Right": pivot at the bottom-left corner.
    {Length::ZeroToN, 1,
     [](const F& f, B& o) {
       if (f.s() <= f.w) o.addTriangle({0, 0}, {0, f.h}, {f.s(), 0});
       else if (f.sBefore() <= f.w) o.addTriangle({0, 0}, {0, f.h}, {f.w, 0});
       else o.addTriangle({f.w, 0}, {0, f.h}, {f.w, ceilingInt(f.walked() - f.w)});
     }},
    // 89 "Quarter Clock To Up Left": pivot at the bottom-left corner.
    {Length::ZeroToN, 1,
     [](const F& f, B& o) {
       if (f.s() <= f.h) o.addTriangle({f.w, f.h}, {0, f.h}, {f.w, f.h - f.s()});
       else if (f.sBefore() <= f.h) o.addTriangle({0, f.h}, {f.w, f.h}, {f.w, 0});
       else o.addTriangle({f.w, 0}, {0, f.h}, {f.w - ceilingInt(f.walked() - f.h), 0});
     }},
    // 90 "Quarter Clock To Up Left": pivot at the top-right corner.
    {Length::ZeroToN, 1,
     [](const F& f, B& o) {
       if (f.s() <= f.w) o.addTriangle({f.w, f.h}, {f.w, 0}, {f.w - f.s(), f.h});
       else if (f.sBefore() <= f.w) o.addTriangle({f.w, f.h}, {f.w, 0}, {0, f.h});
       else o.addTriangle({0, f.h}, {f.w, 0}, {0, f.h - ceilingInt(f.walked() - f.w)});
     }},
    // 91 "Quarter Clock To Bottom Left": pivot at the top-right corner.
    {Length::ZeroToN, 1,
     [](const F& f, B& o) {
       if (f.s() <= f.h) o.addTriangle({0, 0}, {f.w, 0}, {0, f.s()});
       else if (f.sBefore() <= f.h) o.addTriangle({f.w, 0}, {0, 0}, {0, f.h});
       else o.addTriangle({0, f.h}, {f.w, 0}, {ceilingInt(f.walked() - f.h), f.h});
     }},
    // 92 "Diamond In"
    {Length::ZeroToN, 4,
     [](const F& f, B& o) {
       o.addTriangle({0, 0}, {0, f.b()}, {f.a(), 0});
       o.addTriangle({f.w, 0}, {f.w, f.b()}, {f.w - f.a(), 0});
       o.addTriangle({f.w, f.h}, {f.w, f.h - f.b()}, {f.w - f.a(), f.h});
       o.addTriangle({0, f.h}, {0, f.h - f.b()}, {f.a(), f.h});
     }},
    // 93 "Diamond Out"
    {Length::ZeroToN, 4,
     [](const F& f, B& o) {
       o.addTriangle(f.c, {f.cx, f.cy - f.b()}, {f.cx - f.a(), f.cy});
       o.addTriangle(f.c, {f.cx, f.cy - f.b()}, {f.cx + f.a(), f.cy});
       o.addTriangle(f.c, {f.cx, f.cy + f.b()}, {f.cx + f.a(), f.cy});
       o.addTriangle(f.c, {f.cx, f.cy + f.b()}, {f.cx - f.a(), f.cy});
     }},
    // 94 "Diagonal Unfold From Corners 1"
    {Length::ZeroToN, 2,
     [](const F& f, B& o) {
       o.addTriangle({0, 0}, {0, f.b()}, {f.a(), 0});
       o.addTriangle({f.w, f.h}, {f.w, f.h - f.b()}, {f.w - f.a(), f.h});
     }},
    // 95 "Diagonal Unfold From Corners 2"
    {Length::ZeroToN, 2,
     [](const F& f, B& o) {
       o.addTriangle({f.w, 0}, {f.w, f.b()}, {f.w - f.a(), 0});
       o.addTriangle({0, f.h}, {0, f.h - f.b()}, {f.a(), f.h});
     }},
}};

int lastFrame(Length length, int n) {
  switch (length) {
    case Length::ZeroToN: return n;
    case Length::TriangleGrid: return ceilInt(n / 2.0) + 1;
  }
  return 0;
}

}  // namespace

void RunShapeEffect(EffectContext& ctx, int subNumber) {
  if (subNumber < 1 || subNumber > int(kMembers.size()) || ctx.frameCount() < 1) return;
  const ShapeMember& member = kMembers[std::size_t(subNumber - 1)];
  const int w = ctx.width(), h = ctx.height(), n = ctx.frameCount();
  ShapeFrame f{w, h, n, 0, w / 2, h / 2, {w / 2, h / 2}};
  const int last = lastFrame(member.length, n);

  RegionReveal reveal(ctx, member.triangleCount);
  ctx.runFramesWaitingAfterEach(
      [&] { return f.i <= last; },
      [&] {
        member.triangles(f, reveal.shapes());
        reveal.reveal();
        ++f.i;
        reveal.paint();
      });
}

}  // namespace lantern::trans
