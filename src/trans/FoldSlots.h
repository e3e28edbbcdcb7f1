#pragma once
// The working set of the unfold family: sixty-four TFold slots, filled from
// slot 0 with an effect's strips, the rest empty. One frame steps the filled
// slots in order and repaints the new picture through each strip.
#include <array>

#include "trans/EffectContext.h"
#include "trans/TFold.h"
#include "trans/families/UnfoldStrips.h"

namespace lantern::trans {

class FoldSlots {
 public:
  static constexpr int kSlots = 64;
  // A frame steps no more than this many slots.
  static constexpr int kMaxSteppedSlots = 40;

  // Initialises slots 0.. with the strips on a picture of the given size.
  void load(const StripList& strips, Size picture);
  [[nodiscard]] int used() const { return used_; }
  [[nodiscard]] const TFold& slot(int i) const { return folds_[static_cast<std::size_t>(i)]; }

  // One frame: steps each filled slot and repaints its rectangle from the new
  // picture (an empty rectangle copies nothing). True while any strip has
  // frames left.
  bool StepFolds(EffectContext& ctx);

 private:
  std::array<TFold, kSlots> folds_{};
  int used_ = 0;
};

}  // namespace lantern::trans
