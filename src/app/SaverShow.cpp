/*
 * Fills the primary surface and any second one with the background colour, and makes the slideshow
 * adapter the show the program runs.
 */
#include "app/SaverShow.h"

#include "app/SlideShowAdapter.h"
#include "core/Color.h"

namespace lantern::app {

void BackgroundOnlyShow::start(SaverContext& ctx) {
  // Black until ReadData has set the payload.
  const Pixel colour =
      ctx.payload ? Color32::fromColorRef(ctx.payload->header.BackColor1).pixel() : 0xFF000000;
  for (Surface* s : {&ctx.primary, ctx.second}) {
    if (!s) continue;
    s->bitmap().fill(colour);
    s->repaintFromBitmap();
  }
}

std::unique_ptr<SaverShow> makeSaverShow() { return std::make_unique<SlideShowAdapter>(); }

}  // namespace lantern::app
