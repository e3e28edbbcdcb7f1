// Line drops: a strip reveals the new picture from one edge while the line of
// the new picture at the strip's front edge is stretched over the part of the
// screen not yet revealed. Two repaints per frame.
#include <array>

#include "core/Rounding.h"
#include "trans/EffectFamilies.h"
#include "trans/TFold.h"

namespace lantern::trans {
namespace {

struct StripStart {
  int x0, y0, sizeX, sizeY;
  double dx, dy;
};

struct LineCopy {
  Rect source;  // the one-pixel line at the front edge
  Rect dest;    // what it is stretched over
};

struct LineDropMember {
  StripStart (*strip)(int w, int h, int n);
  // From the front edge (x', y') = the strip's rounded corner after its Step.
  LineCopy (*line)(int xf, int yf, int w, int h);
};

int ceilDiv(int v, int n) { return ceilInt(double(v) / n); }

// 65..68.
constexpr std::array<LineDropMember, 4> kMembers = {{
    // 65 "Line Drop From Right"
    {[](int w, int h, int n) { return StripStart{0, 0, ceilDiv(w, n), h, double(w) / n, 0}; },
     [](int xf, int, int w, int h) { return LineCopy{{xf, 0, xf + 1, h}, {xf, 0, w, h}}; }},
    // 66 "Line Drop From Left"
    {[](int w, int h, int n) { return StripStart{w, 0, -ceilDiv(w, n), h, -double(w) / n, 0}; },
     [](int xf, int, int, int h) { return LineCopy{{xf, 0, xf + 1, h}, {0, 0, xf, h}}; }},
    // 67 "Line Drop From Bottom"
    {[](int w, int h, int n) { return StripStart{0, 0, w, ceilDiv(h, n), 0, double(h) / n}; },
     [](int, int yf, int w, int h) { return LineCopy{{0, yf, w, yf + 1}, {0, yf, w, h}}; }},
    // 68 "Line Drop From Up"
    {[](int w, int h, int n) { return StripStart{0, h, w, -ceilDiv(h, n), 0, -double(h) / n}; },
     [](int, int yf, int w, int) { return LineCopy{{0, yf, w, yf + 1}, {0, 0, w, yf}}; }},
}};

}  // namespace

void RunLineDropEffect(EffectContext& ctx, int subNumber) {
  if (subNumber < 1 || subNumber > int(kMembers.size())) return;
  const LineDropMember& member = kMembers[std::size_t(subNumber - 1)];
  const int w = ctx.width(), h = ctx.height(), n = ctx.frameCount();
  if (n < 1) return;

  const StripStart s = member.strip(w, h, n);
  TFold strip;
  strip.Init(s.x0, s.y0, s.sizeX, s.sizeY, n, s.dx, s.dy, {w, h});
  // The strip's N-th Step reports no frames left, so N - 1 frames are drawn.
  ctx.runFramesWaitingAfterEach(
      [&] { return strip.Step(); },
      [&] {
        ctx.paintRect(PictureSource::New, strip.rect());
        const LineCopy line = member.line(roundEven(strip.x()), roundEven(strip.y()), w, h);
        ctx.sourceRect = line.source;
        ctx.destRect = line.dest;
        ctx.paint(PictureSource::New);
      });
}

}  // namespace lantern::trans
