/*
 * Checks that a SurfaceTarget over an 8x6 surface reports that size, copies the left half of a
 * blue picture onto the surface, reads it back, and requests a repaint of the copied rectangle.
 */
#include <gtest/gtest.h>

#include <vector>

#include "trans/SurfaceTarget.h"

namespace lantern {
namespace {

TEST(SurfaceTarget, TransitionFramesLandOnTheScreen) {
  Surface surface{Size{8, 6}};
  std::vector<Rect> repaints;
  surface.setRepaintRequest([&](Rect r) { repaints.push_back(r); });
  trans::SurfaceTarget target(surface);
  EXPECT_EQ(target.size(), (Size{8, 6}));
  Bitmap32 blue(8, 6, 0xFF0000FF);
  target.copyFrom(blue, Rect{0, 0, 4, 6}, Rect{0, 0, 4, 6});
  Bitmap32 seen;
  target.readInto(seen);
  EXPECT_EQ(seen.pixel(3, 0), 0xFF0000FFu);
  // Column 4 is just past the copied rectangle, so it must still read back as opaque black.
  EXPECT_EQ(seen.pixel(4, 0), 0xFF000000u);
  EXPECT_EQ(repaints.back(), (Rect{0, 0, 4, 6}));
}

}  // namespace
}  // namespace lantern
