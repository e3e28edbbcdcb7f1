/*
 * Loads fold strips into a fixed set of TFold slots and steps them together, repainting each
 * fold's rectangle from the new picture.
 */
#include "trans/FoldSlots.h"

#include <algorithm>

namespace lantern::trans {

void FoldSlots::load(const StripList& strips, Size picture) {
  used_ = std::min(strips.size(), kSlots);
  for (int i = 0; i < used_; ++i) {
    const FoldArgs& a = strips[i];
    folds_[static_cast<std::size_t>(i)].Init(a.x0, a.y0, a.sizeX, a.sizeY, a.steps, a.dx, a.dy,
                                             picture);
  }
}

bool FoldSlots::StepFolds(EffectContext& ctx) {
  bool more = false;
  const int n = std::min(used_, kMaxSteppedSlots);
  for (int i = 0; i < n; ++i) {
    TFold& fold = folds_[static_cast<std::size_t>(i)];
    const bool left = fold.Step();
    // Step runs before the test, so every stepped fold advances even after an earlier one reported
    // more.
    more = more || left;
    ctx.paintRect(PictureSource::New, fold.rect());
  }
  return more;
}

}  // namespace lantern::trans
