#include <gtest/gtest.h>

#include <map>
#include <memory>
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

// Memory of a fixed number of blocks, like a display that attaches only so
// many segments; what it hands out must all come back.
class BlockMemory final : public PixelMemory {
 public:
  explicit BlockMemory(int blocks) : left_(blocks) {}
  ~BlockMemory() override { EXPECT_TRUE(out_.empty()) << "blocks not given back"; }
  Pixel* allocate(std::size_t pixels) noexcept override {
    if (left_ == 0) return nullptr;
    --left_;
    auto block = std::make_unique<Pixel[]>(pixels);
    Pixel* p = block.get();
    out_[p] = std::move(block);
    return p;
  }
  void release(Pixel* p) noexcept override { EXPECT_EQ(out_.erase(p), 1u); }
  [[nodiscard]] bool owns(const Pixel* p) const { return out_.count(const_cast<Pixel*>(p)) == 1; }

 private:
  int left_;
  std::map<Pixel*, std::unique_ptr<Pixel[]>> out_;
};

TEST(Surface, ScreenInOtherMemory) {
  BlockMemory memory(2);
  {
    RecordingSurface s;
    s.surface.fillScreen(Rect{0, 0, 8, 6}, 0xFFFFFFFF);
    s.repaints.clear();
    s.surface.setScreenMemory(&memory);
    // Same size, black, repainted whole, and held in the memory.
    EXPECT_EQ(s.surface.screen(), Bitmap32(8, 6, 0xFF000000));
    EXPECT_EQ(s.repaints, (std::vector<Rect>{{0, 0, 8, 6}}));
    EXPECT_TRUE(s.surface.screen().holdsMemoryOf(&memory));
    EXPECT_TRUE(memory.owns(s.surface.screen().bits()));
    EXPECT_FALSE(s.surface.bitmap().holdsMemoryOf(&memory));

    // Drawing works as on the heap; a copy of the screen lives on the heap.
    Bitmap32 red(4, 4, 0xFFFF0000);
    s.surface.copyToScreen(red, red.rect(), Rect{6, 4, 10, 8});
    EXPECT_EQ(s.surface.screen().pixel(7, 5), 0xFFFF0000u);
    const Bitmap32 copy = s.surface.screen();
    EXPECT_FALSE(copy.holdsMemoryOf(&memory));
    EXPECT_EQ(copy, s.surface.screen());

    // Smaller keeps the block; larger takes the second one.
    s.surface.resize({4, 3});
    EXPECT_TRUE(s.surface.screen().holdsMemoryOf(&memory));
    s.surface.resize({16, 12});
    EXPECT_TRUE(s.surface.screen().holdsMemoryOf(&memory));
    EXPECT_EQ(s.surface.screen(), Bitmap32(16, 12, 0xFF000000));
    // A memory that has nothing left: the heap takes over.
    s.surface.resize({32, 24});
    EXPECT_FALSE(s.surface.screen().holdsMemoryOf(&memory));
    EXPECT_EQ(s.surface.screen(), Bitmap32(32, 24, 0xFF000000));
  }
  // The surface is gone: every block came back (checked by the memory).
}

TEST(Surface, ScreenBackOnTheHeap) {
  BlockMemory memory(1);
  RecordingSurface s;
  s.surface.setScreenMemory(&memory);
  s.surface.setScreenMemory(nullptr);
  EXPECT_FALSE(s.surface.screen().holdsMemoryOf(&memory));
  EXPECT_EQ(s.surface.screen(), Bitmap32(8, 6, 0xFF000000));
}

}  // namespace
}  // namespace lantern
