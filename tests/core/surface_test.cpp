#include <gtest/gtest.h>

#include <vector>

#include "core/Surface.h"

namespace lantern {
namespace {

struct RecordingSurface {
  Surface surface{Size{8, 6}};
  std::vector<Rect> repaints;
  RecordingSurface() {
    surface.setRepaintRequest([this](Rect r) { repaints.push_back(r); });
  }
};

TEST(Surface, ScreenWritesRequestClippedRepaints) {
  RecordingSurface s;
  Bitmap32 red(4, 4, 0xFFFF0000);

  s.surface.copyToScreen(red, red.rect(), Rect{6, 4, 10, 8});   // partly outside
  s.surface.fillScreen(Rect{-3, -3, 1, 1}, 0xFF00FF00);          // partly outside
  s.surface.copyToScreen(red, red.rect(), Rect{20, 20, 24, 24}); // wholly outside
  s.surface.fillScreen(Rect{2, 2, 2, 5}, 0xFF0000FF);            // empty

  ASSERT_EQ(s.repaints.size(), 2u);
  EXPECT_EQ(s.repaints[0], (Rect{6, 4, 8, 6}));
  EXPECT_EQ(s.repaints[1], (Rect{0, 0, 1, 1}));
  EXPECT_EQ(s.surface.screen().pixel(7, 5), 0xFFFF0000u);
  EXPECT_EQ(s.surface.screen().pixel(0, 0), 0xFF00FF00u);
  EXPECT_EQ(s.surface.screen().pixel(3, 3), 0xFF000000u);
}

TEST(Surface, StretchedCopyAndRepaintFromBitmap) {
  RecordingSurface s;
  Bitmap32 two(2, 1);
  two.setPixel(0, 0, 0xFF111111);
  two.setPixel(1, 0, 0xFF222222);
  s.surface.copyToScreen(two, two.rect(), s.surface.screen().rect());
  EXPECT_EQ(s.surface.screen().pixel(0, 5), 0xFF111111u);
  EXPECT_EQ(s.surface.screen().pixel(7, 0), 0xFF222222u);

  s.surface.bitmap().fill(0xFF123456);
  s.repaints.clear();
  s.surface.repaintFromBitmap();
  EXPECT_EQ(s.surface.screen(), s.surface.bitmap());
  ASSERT_EQ(s.repaints.size(), 1u);
  EXPECT_EQ(s.repaints[0], (Rect{0, 0, 8, 6}));
}

TEST(Surface, ResizeBlanksBothPicturesAndRepaintsWhole) {
  RecordingSurface s;
  s.surface.bitmap().fill(0xFFFFFFFF);
  s.repaints.clear();
  s.surface.resize({3, 2});
  EXPECT_EQ(s.surface.size(), (Size{3, 2}));
  EXPECT_EQ(s.surface.bitmap(), Bitmap32(3, 2, 0xFF000000));
  EXPECT_EQ(s.surface.screen(), Bitmap32(3, 2, 0xFF000000));
  EXPECT_EQ(s.repaints, (std::vector<Rect>{{0, 0, 3, 2}}));
}

}  // namespace
}  // namespace lantern
