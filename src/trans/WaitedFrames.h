#pragma once
// The frame loop of the line-drop, box, ellipse, shape and random-piece
// families: the stop flag is tested before every frame, and every drawn
// frame, the last one included, is followed by the wait for the frame interval.
#include "trans/EffectContext.h"

namespace lantern::trans {

// hasFrame() decides, before each frame, whether there is one to draw (it may
// advance the family's pieces); drawFrame() draws it.
template <class HasFrame, class DrawFrame>
void runFramesWaitingAfterEach(EffectContext& ctx, HasFrame&& hasFrame, DrawFrame&& drawFrame) {
  while (!ctx.stopRequested() && hasFrame()) {
    ctx.beginFrame();
    drawFrame();
    ctx.waitForNextFrame();
  }
}

}  // namespace lantern::trans
