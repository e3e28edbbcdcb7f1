#include "trans/EffectFamilies.h"
#include "trans/FoldSlots.h"
#include "trans/families/UnfoldStrips.h"

namespace lantern::trans {

// Uncovers the new picture in place through the effect's strips, one step of
// every strip per frame, until no strip has frames left or a stop is asked for.
void RunUnfoldEffect(EffectContext& ctx, int subNumber) {
  const Size picture{ctx.width(), ctx.height()};
  const StripList strips = unfoldStrips(subNumber, picture, ctx.frameCount());
  if (strips.empty()) return;
  FoldSlots slots;
  slots.load(strips, picture);
  ctx.runFrameLoop([&] { return slots.StepFolds(ctx); });
}

}  // namespace lantern::trans
