// Zooms, effects 103..114: each piece draws its whole source area of the new
// picture scaled into its growing rectangle of the work picture and repaints
// that rectangle; the rest of the screen keeps the old picture until a piece
// covers it.
#include <algorithm>
#include <array>

#include "core/Blit.h"
#include "trans/EffectFamilies.h"
#include "trans/ZoomPieces.h"

namespace lantern::trans {
namespace {

// A place along one axis of a picture that is `extent` pixels long.
enum class At { Zero, Quarter, Half, ThreeQuarters, End };

int at(At a, int extent) {
  switch (a) {
    case At::Zero: return 0;
    case At::Quarter: return extent / 4;
    case At::Half: return extent / 2;
    case At::ThreeQuarters: return extent / 2 + extent / 4;
    case At::End: return extent;
  }
  return 0;
}

struct ZoomPieceRow {
  At x0, y0;          // start corner
  At sizeX0, sizeY0;  // start size
  // Edge movements per step, in units of W/N for left and right and of H/N
  // for top and bottom (W, H the picture's size, N the frame count).
  double dx, dy, dRight, dBottom;
  At srcLeft, srcTop, srcRight, srcBottom;  // the source area
};

struct ZoomEffectRow {
  int count;
  std::array<ZoomPieceRow, 4> piece;
};

using enum At;
constexpr double q = 0.25, h = 0.5;

// clang-format off
constexpr std::array<ZoomEffectRow, 12> kZoomEffects = {{
  // 103 Zoom In
  {1, {{{Half, Half, Zero, Zero,   -h, -h,  h,  h,   Zero, Zero, End, End}}}},
  // 104 Zoom From Up Left
  {1, {{{Zero, Zero, Zero, Zero,    0,  0,  1,  1,   Zero, Zero, End, End}}}},
  // 105 Zoom From Up Right
  {1, {{{End,  Zero, Zero, Zero,   -1,  0,  0,  1,   Zero, Zero, End, End}}}},
  // 106 Zoom From Bottom Left
  {1, {{{Zero, End,  Zero, Zero,    0, -1,  1,  0,   Zero, Zero, End, End}}}},
  // 107 Zoom From Bottom Right
  {1, {{{End,  End,  Zero, Zero,   -1, -1,  0,  0,   Zero, Zero, End, End}}}},
  // 108 Zoom From Left
  {1, {{{Zero, Zero, Zero, End,     0,  0,  1,  0,   Zero, Zero, End, End}}}},
  // 109 Zoom From Up
  {1, {{{Zero, Zero, End,  Zero,    0,  0,  0,  1,   Zero, Zero, End, End}}}},
  // 110 Zoom From Right
  {1, {{{End,  Zero, Zero, End,    -1,  0,  0,  0,   Zero, Zero, End, End}}}},
  // 111 Zoom From Bottom
  {1, {{{Zero, End,  End,  Zero,    0, -1,  0,  0,   Zero, Zero, End, End}}}},
  // 112 Zoom Door Close Horizontal
  {2, {{{Zero, Zero, Zero, End,     0,  0,  h,  0,   Zero, Zero, Half, End},
        {End,  Zero, Zero, End,    -h,  0,  0,  0,   Half, Zero, End,  End}}}},
  // 113 Zoom Door Close Vertical
  {2, {{{Zero, Zero, End,  Zero,    0,  0,  0,  h,   Zero, Zero, End, Half},
        {Zero, End,  End,  Zero,    0, -h,  0,  0,   Zero, Half, End, End}}}},
  // 114 Quattro Zoom In
  {4, {{{Quarter,       Quarter,       Zero, Zero,  -q, -q, q, q,  Zero, Zero, Half, Half},
        {ThreeQuarters, Quarter,       Zero, Zero,  -q, -q, q, q,  Half, Zero, End,  Half},
        {Quarter,       ThreeQuarters, Zero, Zero,  -q, -q, q, q,  Zero, Half, Half, End},
        {ThreeQuarters, ThreeQuarters, Zero, Zero,  -q, -q, q, q,  Half, Half, End,  End}}}},
}};
// clang-format on

}  // namespace

ZoomPieces makeZoomPieces(int subNumber, Size size, int frameCount) {
  ZoomPieces out;
  if (subNumber < 1 || subNumber > int(kZoomEffects.size())) return out;
  const ZoomEffectRow& row = kZoomEffects[std::size_t(subNumber - 1)];
  const int w = size.width, ht = size.height;
  const int n = std::max(frameCount, 1);
  // Scaling W / N by a power of two is exact, so (W / 2) / N and the like come
  // out bit for bit as written.
  const double stepX = double(w) / n, stepY = double(ht) / n;
  out.count = row.count;
  for (int i = 0; i < row.count; ++i) {
    const ZoomPieceRow& p = row.piece[std::size_t(i)];
    out.piece[std::size_t(i)].Init(
        at(p.x0, w), at(p.y0, ht), at(p.sizeX0, w), at(p.sizeY0, ht), n,
        {p.dx * stepX, p.dy * stepY, p.dRight * stepX, p.dBottom * stepY},
        {at(p.srcLeft, w), at(p.srcTop, ht), at(p.srcRight, w), at(p.srcBottom, ht)});
  }
  return out;
}

void RunZoomEffect(EffectContext& ctx, int subNumber) {
  ZoomPieces pieces = makeZoomPieces(subNumber, ctx.newPicture.size(), ctx.frameCount());
  if (pieces.count == 0) return;
  // The work picture starts as the old one, so a piece whose source area is
  // empty (on pictures a pixel or two wide) repaints the old picture, never
  // stale memory.
  ctx.work().assign(ctx.oldPicture);
  ctx.runFrameLoop([&] {
    bool more = false;
    for (int i = 0; i < pieces.count; ++i) {
      TZoom& z = pieces.piece[std::size_t(i)];
      more = z.Step() || more;
      blit(ctx.work(), z.destRect(), ctx.newPicture, z.sourceRect(), ctx.rowSplitter());
      ctx.paintRect(PictureSource::Work, z.destRect());
    }
    return more;
  });
}

}  // namespace lantern::trans
