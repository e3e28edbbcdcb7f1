// The engine with real threads: the worker draws through the program's Qt
// main-thread invoker while a Qt event loop runs on the test's main thread.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "TestApplication.h"
#include "platform/QtMainThreadInvoker.h"
#include "trans/RandomEffect.h"
#include "trans/TransitionEngine.h"

namespace lantern::trans {
namespace {

using lantern::testing::spinUntil;

QCoreApplication& app() {
  static int argc = 1;
  static char name[] = "engine_threads_test";
  static char* argv[] = {name, nullptr};
  static QCoreApplication instance(argc, argv);
  return instance;
}

// A picture target that checks every copy: on the main thread, and never
// after it was marked gone. A copy can be made to fail.
class CheckedTarget final : public TransitionTarget {
 public:
  CheckedTarget(int w, int h, Pixel fill) : screen(w, h, fill), inner_(screen) {}
  Size size() const override { return screen.size(); }
  void readInto(Bitmap32& out) override { inner_.readInto(out); }
  void copyFrom(const Bitmap32& src, Rect s, Rect d) override {
    if (std::this_thread::get_id() != mainThread) offMainThread = true;
    if (gone) copiesAfterGone++;
    if (++copies == failAtCopy) throw std::runtime_error("copy failed");
    inner_.copyFrom(src, s, d);
  }
  Bitmap32 screen;
  std::thread::id mainThread = std::this_thread::get_id();
  bool offMainThread = false;
  bool gone = false;
  int copiesAfterGone = 0;
  int copies = 0;
  int failAtCopy = -1;

 private:
  BitmapTarget inner_;
};

// Repaints as the worker reports them (on the worker thread).
struct RepaintLog {
  std::mutex mutex;
  std::vector<RepaintRecord> records;
  std::atomic<int> framesSeen{0};
  RepaintObserver observer() {
    return [this](const RepaintRecord& r) {
      std::lock_guard lock(mutex);
      records.push_back(r);
      if (r.frame > framesSeen) framesSeen = r.frame;
    };
  }
  int finalRepaints() {
    std::lock_guard lock(mutex);
    int n = 0;
    for (const auto& r : records) n += r.frame == 0;
    return n;
  }
};

struct EngineRig {
  QCoreApplication& application = app();  // before the invoker
  platform::QtMainThreadInvoker invoker;
  RepaintLog log;
  TransitionEngine engine{{invoker, SteadyClock::instance(), 7, log.observer()}};
};

TEST(EngineThreads, RunsOnTheWorkerWhileTheMainThreadProcessesEvents) {
  EngineRig rig;
  CheckedTarget target(64, 48, 0xFF000000);
  Bitmap32 pic(64, 48, 0xFFFFFFFF);
  int ticks = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
  timer.start(1);
  bool done = false, busyInHandler = true, activeInHandler = true;
  EXPECT_TRUE(rig.engine.StartTransition(target, pic, 1, 2, 40, WaitMode::Return, [&] {
    done = true;
    busyInHandler = rig.engine.TransitionBusy();
    activeInHandler = rig.engine.ActiveTransition() != nullptr;
  }));
  EXPECT_TRUE(rig.engine.TransitionBusy());
  EXPECT_NE(rig.engine.ActiveTransition(), nullptr);
  pic.fill(0xFF0000FF);  // the engine has its own copy
  ASSERT_TRUE(spinUntil([&] { return done; }));
  EXPECT_FALSE(busyInHandler);
  EXPECT_FALSE(activeInHandler);
  EXPECT_FALSE(target.offMainThread);
  EXPECT_EQ(target.screen.pixel(63, 47), 0xFFFFFFFFu);
  EXPECT_EQ(rig.log.framesSeen, 40);
  EXPECT_EQ(rig.log.finalRepaints(), 1);
  EXPECT_GT(ticks, 5);  // 40 frames 2 ms apart: the timer ran meanwhile
}

TEST(EngineThreads, WaitProcessesEventsUntilTheTransitionEnds) {
  EngineRig rig;
  CheckedTarget target(32, 32, 0xFF000000);
  Bitmap32 pic(32, 32, 0xFF00FF00);
  bool done = false;
  EXPECT_TRUE(rig.engine.StartTransition(target, pic, 14, 1, 8, WaitMode::UntilDone,
                                         [&] { done = true; }));
  EXPECT_FALSE(rig.engine.TransitionBusy());
  EXPECT_TRUE(target.screen == pic);
  ASSERT_TRUE(spinUntil([&] { return done; }));
}

TEST(EngineThreads, EmptySelectionCopiesAtOnceWithoutAWorker) {
  EngineRig rig;
  CheckedTarget target(16, 16, 0xFF000000);
  Bitmap32 pic(16, 16, 0xFFFFFFFF);
  Random random(3);
  bool called = false;
  EXPECT_FALSE(rig.engine.StartTransition(target, pic, RandomEffect("", random), 9, 32,
                                          WaitMode::Return, [&] { called = true; }));
  EXPECT_FALSE(rig.engine.TransitionBusy());
  EXPECT_EQ(rig.engine.ActiveTransition(), nullptr);
  EXPECT_TRUE(target.screen == pic);
  QCoreApplication::processEvents();
  EXPECT_FALSE(called);
}

// Stop, stop with closing, and a failing repaint: each ends the worker, with a
// final full repaint only after a plain stop; the handler always runs.
TEST(EngineThreads, StopClosingAndFailureEndTheWorker) {
  enum class End { Stop, StopClosing, FailedCopy };
  for (End end : {End::Stop, End::StopClosing, End::FailedCopy}) {
    SCOPED_TRACE(int(end));
    EngineRig rig;
    CheckedTarget target(80, 60, 0xFF000000);
    if (end == End::FailedCopy) target.failAtCopy = 5;
    Bitmap32 pic(80, 60, 0xFFFFFFFF);
    bool done = false;
    rig.engine.StartTransition(target, pic, 16, 2, 400, WaitMode::Return, [&] { done = true; });
    if (end != End::FailedCopy) {
      ASSERT_TRUE(spinUntil([&] { return rig.log.framesSeen >= 3; }));
      rig.engine.requestStop(end == End::StopClosing);
    }
    ASSERT_TRUE(spinUntil([&] { return done; }));
    EXPECT_FALSE(rig.engine.TransitionBusy());
    EXPECT_LT(rig.log.framesSeen, 100);
    EXPECT_EQ(rig.log.finalRepaints(), end == End::Stop ? 1 : 0);
    EXPECT_EQ(target.screen == pic, end == End::Stop);
  }
}

// The wait for the next frame is one sleep that a stop cuts short: with an
// interval of ten minutes, a stop after the first frame still ends the
// transition at once (the frame under way when the stop comes is drawn),
// and the final repaint shows the new picture.
TEST(EngineThreads, StopWakesTheWorkerFromItsFrameWait) {
  EngineRig rig;
  CheckedTarget target(80, 60, 0xFF000000);
  Bitmap32 pic(80, 60, 0xFFFFFFFF);
  bool done = false;
  rig.engine.StartTransition(target, pic, 16, 600000, 400, WaitMode::Return, [&] { done = true; });
  ASSERT_TRUE(spinUntil([&] { return rig.log.framesSeen >= 1; }));
  rig.engine.requestStop(false);
  ASSERT_TRUE(spinUntil([&] { return done; }));
  EXPECT_LE(rig.log.framesSeen, 2);
  EXPECT_TRUE(target.screen == pic);
}

TEST(EngineThreads, OldPictureIsTheWindowAtTheStart) {
  EngineRig rig;
  CheckedTarget target(40, 10, 0xFF112233);
  Bitmap32 pic(40, 10, 0xFFFFFFFF);
  Pixel seenOld = 0;
  bool done = false;
  // Door Open copies old halves: the first repaint shows the starting pixels.
  struct FirstCopy final : TransitionTarget {
    CheckedTarget& t;
    Pixel& seen;
    FirstCopy(CheckedTarget& t, Pixel& seen) : t(t), seen(seen) {}
    Size size() const override { return t.size(); }
    void readInto(Bitmap32& out) override { t.readInto(out); }
    void copyFrom(const Bitmap32& src, Rect s, Rect d) override {
      if (!seen) seen = src.pixel(s.left, s.top);
      t.copyFrom(src, s, d);
    }
  } first(target, seenOld);
  rig.engine.StartTransition(first, pic, 10, 1, 8, WaitMode::Return, [&] { done = true; });
  target.screen.fill(0xFF000000);  // later changes to the window do not count
  ASSERT_TRUE(spinUntil([&] { return done; }));
  EXPECT_EQ(seenOld, 0xFF112233u);
}

TEST(EngineThreads, StartingWhileBusyStopsTheRunningTransitionFirst) {
  EngineRig rig;
  CheckedTarget target(50, 50, 0xFF000000);
  Bitmap32 first(50, 50, 0xFFFF0000), second(50, 50, 0xFF00FF00);
  int done = 0;
  rig.engine.StartTransition(target, first, 5, 5, 1000, WaitMode::Return, [&] { ++done; });
  rig.engine.StartTransition(target, second, 6, 1, 8, WaitMode::UntilDone, [&] { ++done; });
  EXPECT_TRUE(target.screen == second);
  ASSERT_TRUE(spinUntil([&] { return done == 2; }));
}

// Closing the program while a transition runs: the engine shuts down, the
// window goes away, events keep coming. No hang, no copy into the gone window.
TEST(EngineThreads, ClosingDuringATransitionEndsCleanly) {
  app();
  for (int round = 0; round < 40; ++round) {
    auto target = std::make_unique<CheckedTarget>(120, 90, 0xFF000000);
    Bitmap32 pic(120, 90, 0xFFFFFFFF);
    bool handlerRan = false;
    {
      platform::QtMainThreadInvoker invoker;
      TransitionEngine engine({invoker, SteadyClock::instance(), std::uint64_t(round), {}});
      engine.StartTransition(*target, pic, 1 + round % 22, 1, 2000, WaitMode::Return,
                             [&] { handlerRan = true; });
      QElapsedTimer t;
      t.start();
      while (t.elapsed() < round % 5) QCoreApplication::processEvents();
      engine.shutdown();
      EXPECT_FALSE(engine.TransitionBusy());
      target->gone = true;
      QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(target->copiesAfterGone, 0);
    EXPECT_FALSE(target->offMainThread);
    EXPECT_FALSE(handlerRan);
  }
}

// The saver's own way to close: stop and closing together while busy, then
// wait for the handler; no final repaint.
TEST(EngineThreads, FinishWhileBusyEndsWithoutFinalRepaint) {
  for (int round = 0; round < 20; ++round) {
    EngineRig rig;
    CheckedTarget target(60, 40, 0xFF000000);
    Bitmap32 pic(60, 40, 0xFFFFFFFF);
    bool done = false;
    rig.engine.StartTransition(target, pic, 1 + (round * 5) % 22, 1, 500, WaitMode::Return,
                               [&] { done = true; });
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < round % 4) QCoreApplication::processEvents();
    rig.engine.requestStop(true);
    ASSERT_TRUE(spinUntil([&] { return done; }));
    EXPECT_EQ(rig.log.finalRepaints(), 0);
  }
}

}  // namespace
}  // namespace lantern::trans
