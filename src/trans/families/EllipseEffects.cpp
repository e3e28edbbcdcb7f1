// Ellipses: the new picture is revealed through a rounded rectangle whose
// corner ellipse is as large as the screen, so that it is an ellipse while it
// is small; the members that grow from an edge then shrink the corners to
// fill the screen's last two corners.
#include <algorithm>
#include <array>
#include <cstdint>

#include "core/Rounding.h"
#include "trans/EffectFamilies.h"
#include "trans/RegionReveal.h"

namespace lantern::trans {
namespace {

// a * b, held within the range that regions take.
int clampedProduct(std::int64_t a, std::int64_t b) {
  return int(std::clamp<std::int64_t>(a * b, -(1 << 28), 1 << 28));
}

struct EllipseFrame {
  int w, h, n, cx, cy;
  int sx, sy;  // ceil(W / N), ceil(H / N)
  int i;       // frame counter

  [[nodiscard]] int times(int step) const { return clampedProduct(i, step); }

  // Corner ellipse of the filling phase along an extent (W, H or H + 1): it
  // shrinks by twice extent / N per frame from frame 0.9 N on.
  [[nodiscard]] int cornerFor(int extent) const {
    return std::max(0, extent - ceilInt((i - 0.9 * n) * (double(extent) / n) * 2));
  }
};

enum class EndTest { PastTwoThirdsOfN, PastThreeHalvesOfN };

struct EllipseMember {
  EndTest end;
  RegionReveal::Fill fill;
  // Adds the frame's shape, if it has one.
  void (*shape)(const EllipseFrame& f, RegionBuilder& out);
};

using Fill = RegionReveal::Fill;

// The shapes are clipped to the picture as they are built; that is the
// intersection with (0, 0, W, H) (and (0, 0, W, H + 1) for 75, which adds
// nothing inside the picture). 72 takes the picture outside its shape.
constexpr std::array<EllipseMember, 6> kMembers = {{
    // 71 "Ellipse Out"
    {EndTest::PastTwoThirdsOfN, Fill::Shapes,
     [](const EllipseFrame& f, RegionBuilder& out) {
       if (f.i < 1) return;
       const int x = f.times(f.sx), y = f.times(f.sy);
       out.addRoundRect({f.cx - x, f.cy - y, f.cx + x, f.cy + y}, f.w, f.h);
     }},
    // 72 "Ellipse In": k runs from round(N / 1.5) down to 0 or -1; a negative
    // k gives the same box with its corners exchanged.
    {EndTest::PastTwoThirdsOfN, Fill::OutsideShapes,
     [](const EllipseFrame& f, RegionBuilder& out) {
       const int k = roundEven(f.n / 1.5 - f.i);
       const int x = clampedProduct(k, f.sx), y = clampedProduct(k, f.sy);
       out.addRoundRect({f.cx - x, f.cy - y, f.cx + x, f.cy + y}, f.w, f.h);
     }},
    // 73 "Ellipse From Left"
    {EndTest::PastThreeHalvesOfN, Fill::Shapes,
     [](const EllipseFrame& f, RegionBuilder& out) {
       if (f.i < 1) return;
       const int s = f.times(f.sx);
       if (s <= f.w) out.addRoundRect({-s, 0, s, f.h + 1}, f.w, f.h);
       else out.addRoundRect({-f.w, 0, f.w, f.h + 1}, f.cornerFor(f.w), f.cornerFor(f.h));
     }},
    // 74 "Ellipse From Right"
    {EndTest::PastThreeHalvesOfN, Fill::Shapes,
     [](const EllipseFrame& f, RegionBuilder& out) {
       if (f.i < 1) return;
       const int s = f.times(f.sx);
       if (s <= f.w) out.addRoundRect({f.w - s, 0, f.w + s, f.h + 1}, f.w, f.h);
       else out.addRoundRect({0, 0, 2 * f.w, f.h + 1}, f.cornerFor(f.w), f.cornerFor(f.h));
     }},
    // 75 "Ellipse From Up", on a height of H + 1
    {EndTest::PastThreeHalvesOfN, Fill::Shapes,
     [](const EllipseFrame& f, RegionBuilder& out) {
       if (f.i < 1) return;
       const int h1 = f.h + 1;
       const int s = f.times(ceilInt(double(h1) / f.n));
       if (s <= h1) out.addRoundRect({0, -s, f.w + 1, s}, f.w, h1);
       else out.addRoundRect({0, -h1, f.w + 1, h1}, f.cornerFor(f.w), f.cornerFor(h1));
     }},
    // 76 "Ellipse From Bottom"
    {EndTest::PastThreeHalvesOfN, Fill::Shapes,
     [](const EllipseFrame& f, RegionBuilder& out) {
       if (f.i < 1) return;
       const int s = f.times(f.sy);
       if (s <= f.h) out.addRoundRect({0, f.h - s, f.w + 1, f.h + s}, f.w, f.h);
       else out.addRoundRect({0, 0, f.w + 1, 2 * f.h}, f.cornerFor(f.w), f.cornerFor(f.h));
     }},
}};

bool isLastFrame(EndTest end, int i, int n) {
  switch (end) {
    case EndTest::PastTwoThirdsOfN: return i > n / 1.5;
    case EndTest::PastThreeHalvesOfN: return i > 1.5 * n;
  }
  return true;
}

}  // namespace

void RunEllipseEffect(EffectContext& ctx, int subNumber) {
  if (subNumber < 1 || subNumber > int(kMembers.size()) || ctx.frameCount() < 1) return;
  const EllipseMember& member = kMembers[std::size_t(subNumber - 1)];
  const int w = ctx.width(), h = ctx.height(), n = ctx.frameCount();
  EllipseFrame f{w, h, n, w / 2, h / 2, ceilInt(double(w) / n), ceilInt(double(h) / n), 0};

  RegionReveal reveal(ctx, 2);  // 72: up to two spans a row
  bool ended = false;
  ctx.runFramesWaitingAfterEach(
      [&] { return !ended; },
      [&] {
        member.shape(f, reveal.shapes());
        reveal.reveal(member.fill);
        ended = isLastFrame(member.end, f.i, n);
        ++f.i;
        reveal.paint();
      });
}

}  // namespace lantern::trans
