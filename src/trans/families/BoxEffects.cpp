// Box Out and Box In: a centred box with the screen's proportions grows out
// of the centre (the new picture inside) or shrinks into it (the old picture
// inside), d pixels of half-width per frame.
#include "core/Blit.h"
#include "core/Rounding.h"
#include "trans/EffectFamilies.h"

namespace lantern::trans {
namespace {

struct BoxGeometry {
  int cx, cy;
  int d;     // half-width step per frame
  double r;  // height / width

  explicit BoxGeometry(const EffectContext& ctx)
      : cx(ctx.width() / 2),
        cy(ctx.height() / 2),
        d(ctx.frameCount() > 0 ? ctx.width() / ctx.frameCount() : 0),
        r(ctx.width() > 0 ? double(ctx.height()) / ctx.width() : 0) {
    if (d == 0) d = 1;
  }
  // The box of half-width f.
  [[nodiscard]] Rect box(int f) const {
    const int g = roundEven(f * r);
    return {cx - f, cy - g, cx + f, cy + g};
  }
};

// Copies the parts of outer that lie outside inner (inner within outer), as up
// to four bands.
void copyRing(Bitmap32& dst, const Bitmap32& src, Rect outer, Rect inner) {
  const auto copy = [&](Rect r) { copyRect(dst, {r.left, r.top}, src, r); };
  copy({outer.left, outer.top, outer.right, inner.top});
  copy({outer.left, inner.bottom, outer.right, outer.bottom});
  copy({outer.left, inner.top, inner.left, inner.bottom});
  copy({inner.right, inner.top, outer.right, inner.bottom});
}

void boxOut(EffectContext& ctx) {
  const BoxGeometry g(ctx);
  int f = g.d;
  // The boxes are sent as they are; the copy onto the target clips them.
  ctx.runFramesWaitingAfterEach(
      [&] { return f < g.cx + g.d; },
      [&] {
        ctx.paintRect(PictureSource::New, g.box(f));
        f += g.d;
      });
}

void boxIn(EffectContext& ctx) {
  const BoxGeometry g(ctx);
  const Rect whole = ctx.newPicture.rect();
  // Each frame is the new picture with box B of the old one on top. The boxes
  // shrink and nest, so after the first frame only the ring between the last
  // box and this one needs the new picture again.
  bool first = true;
  Rect previous;
  int f = g.cx;
  ctx.runFramesWaitingAfterEach(
      [&] { return f > 0; },
      [&] {
        const Rect b = g.box(f);
        if (first) {
          ctx.work().assign(ctx.newPicture);
          copyRect(ctx.work(), {b.left, b.top}, ctx.oldPicture, b);
          first = false;
        } else {
          copyRing(ctx.work(), ctx.newPicture, previous.intersected(whole),
                   b.intersected(whole));
        }
        previous = b;
        ctx.paintRect(PictureSource::Work, whole);
        f -= g.d;
      });
}

}  // namespace

// 69 "Box Out", 70 "Box In".
void RunBoxEffect(EffectContext& ctx, int subNumber) {
  if (subNumber == 1) boxOut(ctx);
  if (subNumber == 2) boxIn(ctx);
}

}  // namespace lantern::trans
