// Transitions drawn straight on a window's screen picture, as they run with a
// display that reads the picture from shared memory: the worker draws each
// frame into the screen and shows it itself. A stand-in display reads every
// shown rectangle as late as it may (when the next writer waits for it), so a
// frame that was written over too early shows up; every frame it saw must be
// a frame of the same transition drawn the usual way, through the main thread.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "TestApplication.h"
#include "core/ScreenOutput.h"
#include "core/Surface.h"
#include "platform/QtMainThreadInvoker.h"
#include "trans/SurfaceTarget.h"
#include "trans/TransitionEngine.h"

namespace lantern::trans {
namespace {

using lantern::testing::spinUntil;

QCoreApplication& app() {
  static int argc = 1;
  static char name[] = "direct_frames_threads_test";
  static char* argv[] = {name, nullptr};
  static QCoreApplication instance(argc, argv);
  return instance;
}

// Shared memory and a window in one: show() only notes the rectangles (and
// copies them as they are then); awaitRead() reads them into the window, as
// late as a display may. A rectangle that changed in between is counted.
class LateDisplay final : public PixelMemory, public ScreenOutput {
 public:
  explicit LateDisplay(Size size) : window(size.width, size.height, 0xFF000000) {}
  ~LateDisplay() override { EXPECT_TRUE(blocks_.empty()) << "blocks not given back"; }

  Pixel* allocate(std::size_t pixels) noexcept override {
    std::lock_guard lock(mutex_);
    auto block = std::make_unique<Pixel[]>(pixels);
    Pixel* p = block.get();
    blocks_[p] = std::move(block);
    return p;
  }
  void release(Pixel* p) noexcept override {
    std::lock_guard lock(mutex_);
    blocks_.erase(p);
  }

  bool ready() const override { return true; }
  bool show(const Bitmap32& picture, std::span<const Rect> rects) override {
    std::lock_guard lock(mutex_);
    ++shows;
    if (std::this_thread::get_id() != mainThread_) ++showsOffMainThread;
    for (const Rect& r : rects) {
      Bitmap32 now(r.width(), r.height());
      copyRect(now, {0, 0}, picture, r);
      pending_.push_back({&picture, r, std::move(now)});
    }
    return true;
  }
  void awaitRead() override {
    std::lock_guard lock(mutex_);
    if (pending_.empty()) return;
    for (const Pending& p : pending_) {
      Bitmap32 late(p.r.width(), p.r.height());
      copyRect(late, {0, 0}, *p.picture, p.r);
      if (!(late == p.atShow)) ++overwrittenBeforeRead;
      copyRect(window, {p.r.left, p.r.top}, late, late.rect());
    }
    pending_.clear();
    if (frames.empty() || !(frames.back() == window)) frames.push_back(window);
  }

  // What the window showed after each read, and the counts.
  Bitmap32 window;
  std::vector<Bitmap32> frames;
  int shows = 0;
  int showsOffMainThread = 0;
  int overwrittenBeforeRead = 0;

 private:
  struct Pending {
    const Bitmap32* picture;
    Rect r;
    Bitmap32 atShow;
  };
  std::mutex mutex_;
  std::map<Pixel*, std::unique_ptr<Pixel[]>> blocks_;
  std::vector<Pending> pending_;
  std::thread::id mainThread_ = std::this_thread::get_id();
};

Bitmap32 pattern(Size size, Pixel seed) {
  Bitmap32 b(size.width, size.height);
  for (int y = 0; y < size.height; ++y)
    for (int x = 0; x < size.width; ++x)
      b.setPixel(x, y, 0xFF000000 | ((seed * 2654435761u + Pixel(x) * 40503u + Pixel(y) * 9973u) & 0xFFFFFF));
  return b;
}

struct Rig {
  QCoreApplication& application = app();  // before the invoker
  platform::QtMainThreadInvoker invoker;
  std::mutex recordsMutex;
  std::vector<RepaintRecord> records;
  std::atomic<int> framesSeen{0};
  TransitionEngine engine{{invoker, SteadyClock::instance(), 7, [this](const RepaintRecord& r) {
                             std::lock_guard lock(recordsMutex);
                             records.push_back(r);
                             if (r.frame > framesSeen) framesSeen = r.frame;
                           }}};
};

// The frames of a transition drawn the usual way (each repaint a copy on the
// main thread): the picture after the last repaint of every frame.
std::vector<Bitmap32> framesThroughTheMainThread(const Bitmap32& old, const Bitmap32& pic,
                                                 int effect, int frameCount) {
  Rig rig;
  Bitmap32 canvas = old;
  BitmapTarget target(canvas);
  std::vector<std::pair<int, Bitmap32>> afterRepaint;
  std::mutex m;
  TransitionEngine engine{{rig.invoker, SteadyClock::instance(), 7, [&](const RepaintRecord& r) {
                             std::lock_guard lock(m);
                             afterRepaint.emplace_back(r.frame, canvas);
                           }}};
  bool done = false;
  engine.StartTransition(target, pic, effect, 1, frameCount, WaitMode::Return, [&] { done = true; });
  EXPECT_TRUE(spinUntil([&] { return done; }));
  std::vector<Bitmap32> frames;
  for (std::size_t i = 0; i < afterRepaint.size(); ++i) {
    const bool lastOfFrame = i + 1 == afterRepaint.size() || afterRepaint[i + 1].first != afterRepaint[i].first;
    if (lastOfFrame && (frames.empty() || !(frames.back() == afterRepaint[i].second)))
      frames.push_back(afterRepaint[i].second);
  }
  return frames;
}

// Moves from the work picture (zoom, fade, box), from the new picture
// (unfold), from both pictures at offsets (slide), through regions (shapes).
// At 2048 x 1024 the fade's frames and the zoom's last one are large enough
// for the worker to share their rows with a helper thread.
TEST(DirectFrames, EveryShownFrameIsAFrameOfTheTransition) {
  struct Case {
    Size size;
    int effect;
    int frameCount;
  };
  for (const Case& c : {Case{{64, 48}, 112, 16}, Case{{64, 48}, 115, 16}, Case{{64, 48}, 70, 16},
                        Case{{64, 48}, 23, 16}, Case{{64, 48}, 1, 16}, Case{{64, 48}, 88, 16},
                        Case{{2048, 1024}, 115, 8}, Case{{2048, 1024}, 103, 8}}) {
    const auto [size, effect, frameCount] = c;
    SCOPED_TRACE(effect);
    const Bitmap32 old = pattern(size, 1), pic = pattern(size, 2);
    const std::vector<Bitmap32> expected = framesThroughTheMainThread(old, pic, effect, frameCount);

    LateDisplay display(size);
    Surface surface(size);
    surface.setScreenMemory(&display, &display);
    surface.copyToScreen(old, old.rect(), old.rect());
    const Rect whole = old.rect();
    ASSERT_TRUE(surface.showScreen({&whole, 1}));  // the window's paint handler
    display.awaitRead();
    display.frames.clear();
    display.shows = display.showsOffMainThread = 0;
    int repaintRequests = 0;
    surface.setRepaintRequest([&](Rect) { ++repaintRequests; });
    SurfaceTarget target(surface);
    Rig rig;
    bool done = false;
    ASSERT_TRUE(rig.engine.StartTransition(target, pic, effect, 1, frameCount, WaitMode::Return,
                                           [&] { done = true; }));
    ASSERT_TRUE(spinUntil([&] { return done; }));
    display.awaitRead();  // the final repaint

    EXPECT_EQ(display.overwrittenBeforeRead, 0);
    EXPECT_EQ(repaintRequests, 0) << "a repaint went through the main thread";
    EXPECT_EQ(display.showsOffMainThread, display.shows);
    // One show per frame at most, whatever the number of rectangles.
    EXPECT_LE(display.shows, rig.framesSeen + 1);
    EXPECT_TRUE(surface.screen() == pic);
    EXPECT_TRUE(display.window == pic);
    ASSERT_EQ(display.frames.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
      EXPECT_TRUE(display.frames[i] == expected[i]) << "frame " << i;
  }
}

// A resize in the middle takes the screen back: the worker goes on through
// the main thread, from the pixels the screen had, and ends on the new picture.
TEST(DirectFrames, ResizeDuringTheTransitionTakesTheScreenBack) {
  const Size size{80, 60};
  const Bitmap32 old = pattern(size, 3), pic = pattern(size, 4);
  for (int effect : {112, 23}) {
    SCOPED_TRACE(effect);
    LateDisplay display(size);
    Surface surface(size);
    surface.setScreenMemory(&display, &display);
    surface.copyToScreen(old, old.rect(), old.rect());
    int repaintRequests = 0;
    surface.setRepaintRequest([&](Rect) { ++repaintRequests; });
    SurfaceTarget target(surface);
    Rig rig;
    bool done = false;
    ASSERT_TRUE(rig.engine.StartTransition(target, pic, effect, 2, 200, WaitMode::Return,
                                           [&] { done = true; }));
    ASSERT_TRUE(spinUntil([&] { return rig.framesSeen >= 5; }));
    surface.resize({40, 30});
    ASSERT_TRUE(spinUntil([&] { return done; }));
    EXPECT_EQ(display.overwrittenBeforeRead, 0);
    EXPECT_GT(repaintRequests, 1);  // the resize, then repaints through the main thread
    Bitmap32 part(40, 30);
    copyRect(part, {0, 0}, pic, part.rect());
    EXPECT_TRUE(surface.screen() == part);
  }
}

// A screen that is not in the output's memory, or an output that is not
// ready, is not lent: frames go through the main thread as before.
TEST(DirectFrames, OnlyAScreenInReadyOutputMemoryIsLent) {
  LateDisplay display({8, 6});
  Surface surface({8, 6});
  Bitmap32 keep(8, 6);
  EXPECT_FALSE(surface.lendScreen(keep));  // no output
  surface.setScreenMemory(&display, &display);
  Bitmap32 smaller(4, 6);
  EXPECT_FALSE(surface.lendScreen(smaller));
  EXPECT_TRUE(surface.lendScreen(keep));
  EXPECT_FALSE(surface.lendScreen(keep));  // once at a time
  surface.endLoan();
  surface.setScreenMemory(nullptr, &display);
  EXPECT_FALSE(surface.lendScreen(keep));
}

}  // namespace
}  // namespace lantern::trans
