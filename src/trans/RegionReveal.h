#pragma once
// The region method of the ellipse, shape and random-piece families: the work
// picture starts as a copy of the old picture; every frame copies the new
// picture into it through the frame's region, so that what was revealed once
// stays revealed, and then shows the whole work picture.
#include "trans/EffectContext.h"
#include "trans/Region.h"

namespace lantern::trans {

class RegionReveal {
 public:
  enum class Fill { Shapes, OutsideShapes };

  // Sets the work picture to the old picture. shapesPerRow: about how many
  // shapes of a frame meet one row; buffers for that are set up here, so
  // frames allocate nothing.
  RegionReveal(EffectContext& ctx, int shapesPerRow);

  // An empty builder for the frame's shapes, clipped to the picture.
  RegionBuilder& shapes();
  // Copies the new picture into the work picture through the shapes added
  // since shapes() (Fill::Shapes) or through the rest of the picture
  // (Fill::OutsideShapes: the picture's rectangle XOR the shapes).
  void reveal(Fill fill = Fill::Shapes);
  // Shows the work picture whole: one repaint of (0, 0, W, H).
  void paint();

 private:
  void copyRegion(const Region& frame);

  EffectContext& ctx_;
  RegionBuilder builder_;
  Region shapes_, picture_, frame_, fresh_, revealed_, scratch_;
};

// Copying a frame region normally skips the part already revealed when that
// saves work; with this set, every frame copies its whole region instead.
// The result is the same either way; tests use it to check that.
void setRegionRevealCopiesWholeRegions(bool on);

}  // namespace lantern::trans
