// Fades, effects 115..116: every frame blends a whole picture in the work
// picture and repaints all of it. The master alpha m climbs by d = 765 div N
// (at least 1) while it stays below 255, so a fade has floor(254 / d) frames.
#include <algorithm>

#include "trans/AlphaBlend.h"
#include "trans/EffectFamilies.h"

namespace lantern::trans {
namespace {

enum class Fade { Crossfade = 1, ToBlack = 2 };

enum class Backdrop { Old, Black };

// What one frame draws: fg blended with alpha over the backdrop.
struct FadeLayer {
  PictureSource fg;
  Backdrop backdrop;
  int alpha;
};

FadeLayer fadeLayer(Fade fade, int m) {
  if (fade == Fade::Crossfade) return {PictureSource::New, Backdrop::Old, m};
  // Fade to black: the old picture darkens over the first half, the new one
  // brightens from black over the second (alpha 0 leaves plain black).
  if (m < 127) return {PictureSource::Old, Backdrop::Black, 255 - 2 * m};
  return {PictureSource::New, Backdrop::Black, std::min(255, 2 * (m - 127))};
}

}  // namespace

void RunFadeEffect(EffectContext& ctx, int subNumber) {
  if (subNumber < 1 || subNumber > 2) return;
  const Fade fade = Fade(subNumber);
  const int n = std::max(ctx.frameCount(), 1);
  const int d = std::max(765 / n, 1);
  const Rect all = ctx.newPicture.rect();
  // Both pictures are drawn opaque from here on (the final repaint included),
  // so every frame is opaque too.
  makeOpaque(ctx.newPicture);
  makeOpaque(ctx.oldPicture);
  const Pixel black = Color32::fromColorRef(0).pixel();
  int m = d;
  ctx.runFramesWaitingAfterEach(
      [&] { return m < 255; },
      [&] {
        const FadeLayer layer = fadeLayer(fade, m);
        const Bitmap32& fg = layer.fg == PictureSource::New ? ctx.newPicture : ctx.oldPicture;
        if (layer.backdrop == Backdrop::Old)
          blendPictures(ctx.work(), fg, ctx.oldPicture, layer.alpha, BlendPath::Fast, ctx.rowSplitter());
        else
          blendPictureOverColor(ctx.work(), fg, black, layer.alpha, BlendPath::Fast,
                                ctx.rowSplitter());
        ctx.paintRect(PictureSource::Work, all);
        m += d;
      });
}

}  // namespace lantern::trans
