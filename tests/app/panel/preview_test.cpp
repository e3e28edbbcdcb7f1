// The panel's live effect preview with the real engine, worker thread and
// main-thread invoker: a selection plays its effect once, checked or not; a
// new selection stops the running preview at its next frame and starts the
// new one at the first timer tick after it has ended; previews never overlap;
// closing the panel mid-preview ends it at once.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QListWidget>

#include <mutex>
#include <set>
#include <thread>

#include "TestApplication.h"
#include "PanelFixture.h"
#include "app/SurfaceView.h"

namespace lantern::app {
namespace {

using lantern::testing::spinUntil;

using testing::PanelRig;

// What the preview did, in order: repaints (worker thread) and timer ticks
// and marks (main thread).
struct Event {
  enum Kind { Repaint, Tick, Start, Mark } kind;
  int value = 0;  // Repaint: frame (0 = final); Tick: 1 while a preview ran; Start: effect
  std::thread::id thread;
};

struct PreviewLog {
  std::mutex mutex;
  std::vector<Event> events;
  void add(Event::Kind kind, int value) {
    std::lock_guard lock(mutex);
    events.push_back({kind, value, std::this_thread::get_id()});
  }
  std::vector<Event> snapshot() {
    std::lock_guard lock(mutex);
    return events;
  }
  int count(Event::Kind kind) {
    int n = 0;
    for (const Event& e : snapshot()) n += e.kind == kind;
    return n;
  }
  int lastFrame() {
    int f = 0;
    for (const Event& e : snapshot())
      if (e.kind == Event::Repaint && e.value > 0) f = e.value;
    return f;
  }
};

struct PreviewRig : PanelRig {
  PreviewLog log;
  QListWidget* list = nullptr;
  CfgBox& start() {
    PanelServices s;
    s.previewRepaints = [this](const trans::RepaintRecord& r) { log.add(Event::Repaint, r.frame); };
    s.previewTicks = [this](bool busy, int effect) {
      log.add(effect ? Event::Start : Event::Tick, effect ? effect : int(busy));
    };
    CfgBox& b = build({}, std::move(s));
    b.show();
    list = find<QListWidget>("lbEffects");
    return b;
  }
  const Bitmap32& shown() { return find<SurfaceView>("ImgPreviewTrans")->surface().screen(); }
};

TEST(EffectPreview, ASelectionPlaysItsEffectOnceEvenUnchecked) {
  PreviewRig rig;
  CfgBox& box = rig.start();
  const PreviewPictures& pictures = box.preview().pictures();
  EXPECT_EQ(rig.shown(), pictures.second);  // ImgPT2 on show at first
  // Ticks without a selection start nothing.
  ASSERT_TRUE(spinUntil([&] { return rig.log.count(Event::Tick) >= 2; }));
  EXPECT_EQ(rig.log.count(Event::Start), 0);

  ASSERT_EQ(rig.list->item(114)->checkState(), Qt::Unchecked);
  rig.list->setCurrentRow(114);
  ASSERT_TRUE(spinUntil([&] { return rig.log.count(Event::Start) == 1 && !box.preview().TransitionBusy(); }));
  EXPECT_EQ(rig.log.snapshot().back().kind, Event::Repaint);
  for (const Event& e : rig.log.snapshot())
    if (e.kind == Event::Start) {
      EXPECT_EQ(e.value, 115);
    }
  EXPECT_GT(rig.log.lastFrame(), 1);
  EXPECT_EQ(rig.shown(), pictures.first);  // from the picture on show to the other
  EXPECT_TRUE(box.preview().PreviewUsePT2());

  // Once only: more ticks start nothing; the next selection goes back.
  const int ticks = rig.log.count(Event::Tick);
  ASSERT_TRUE(spinUntil([&] { return rig.log.count(Event::Tick) >= ticks + 2; }));
  EXPECT_EQ(rig.log.count(Event::Start), 1);
  rig.list->setCurrentRow(0);
  ASSERT_TRUE(spinUntil([&] { return rig.log.count(Event::Start) == 2 && !box.preview().TransitionBusy(); }));
  EXPECT_EQ(rig.shown(), pictures.second);
}

TEST(EffectPreview, ASecondSelectionStopsTheFirstAtItsNextFrameAndStartsAtTheNextFreeTick) {
  PreviewRig rig;
  CfgBox& box = rig.start();
  rig.list->setCurrentRow(114);  // Crossfade: 32 frames of 10 ms
  ASSERT_TRUE(spinUntil([&] { return rig.log.lastFrame() >= 3; }));
  ASSERT_TRUE(box.preview().TransitionBusy());
  rig.log.add(Event::Mark, 0);
  rig.list->setCurrentRow(2);
  ASSERT_TRUE(spinUntil([&] { return rig.log.count(Event::Start) == 2 && !box.preview().TransitionBusy(); }));

  const std::vector<Event> events = rig.log.snapshot();
  auto mark = std::find_if(events.begin(), events.end(), [](const Event& e) { return e.kind == Event::Mark; });
  auto second = std::find_if(mark, events.end(), [](const Event& e) { return e.kind == Event::Start; });
  ASSERT_NE(second, events.end());
  EXPECT_EQ(second->value, 3);
  // Before the stop the first preview had drawn up to frame `before`; after it
  // only that frame's end, the next at most, and the final repaint.
  int before = 0;
  for (auto it = events.begin(); it != mark; ++it)
    if (it->kind == Event::Repaint) before = std::max(before, it->value);
  std::set<int> framesAfter;
  for (auto it = mark; it != second; ++it)
    if (it->kind == Event::Repaint && it->value > 0) framesAfter.insert(it->value);
  EXPECT_LT(before, 32);
  for (int f : framesAfter) EXPECT_LE(f, before + 1);
  EXPECT_LE(framesAfter.size(), 2u);
  // The second preview starts at the first tick that finds the first one
  // ended: every tick in between found it still running.
  for (auto it = mark; it != second; ++it)
    if (it->kind == Event::Tick) {
      EXPECT_EQ(it->value, 1);
    }
}

TEST(EffectPreview, PreviewsNeverOverlapAndClosingEndsAtOnce) {
  PreviewRig rig;
  CfgBox& box = rig.start();
  // Selections in quick succession, several per preview.
  for (int i = 0; i < 12; ++i) {
    rig.list->setCurrentRow(100 + i);
    const int ticks = rig.log.count(Event::Tick) + rig.log.count(Event::Start);
    ASSERT_TRUE(spinUntil([&] { return rig.log.count(Event::Tick) + rig.log.count(Event::Start) > ticks; }));
  }
  ASSERT_TRUE(spinUntil([&] { return !box.preview().TransitionBusy(); }));
  // Between two starts the repaints are those of one preview only: frames
  // counting up, then at most one final repaint, which comes last. A preview
  // still drawing after the next one started would break the run.
  int starts = 0, frame = 0;
  bool ended = true;
  for (const Event& e : rig.log.snapshot()) {
    if (e.kind == Event::Start) {
      ++starts;
      frame = 0;
      ended = false;
    } else if (e.kind == Event::Repaint) {
      EXPECT_FALSE(ended) << "a repaint after its preview ended, start " << starts;
      if (e.value == 0) {
        ended = true;
      } else {
        EXPECT_GE(e.value, frame) << "start " << starts;
        frame = e.value;
      }
    }
  }
  EXPECT_GE(starts, 3);

  rig.list->setCurrentRow(5);
  ASSERT_TRUE(spinUntil([&] { return box.preview().TransitionBusy() && rig.log.lastFrame() >= 2; }));
  box.closing();  // returns without waiting for the remaining frames
  EXPECT_FALSE(box.preview().TransitionBusy());
  const std::size_t after = rig.log.snapshot().size();
  const int ticks = rig.log.count(Event::Tick);
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < 500) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_EQ(rig.log.snapshot().size(), after);  // no repaint, no tick after the close
  EXPECT_EQ(rig.log.count(Event::Tick), ticks);
}

}  // namespace
}  // namespace lantern::app
