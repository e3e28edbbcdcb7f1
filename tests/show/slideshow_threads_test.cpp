// The show with its loads on a worker thread: the same seed gives the same
// show as inline loads, and a load cancelled mid-decode leaves no thread,
// buffer or file behind.
#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <dirent.h>
#include <mutex>
#include <set>
#include <thread>

#include "ShowFixture.h"
#include "settings/SettingsTable.h"
#include "show/SlideShow.h"
#include "show/ThreadLoadRunner.h"

namespace lantern {
namespace {

namespace fs = std::filesystem;
using testing::FakeShowTimer;
using testing::ShowFixture;

// The test's thread is the main thread: posted calls wait in a queue until
// it runs them.
class QueueInvoker final : public trans::MainThreadInvoker {
 public:
  void invokeAndWait(const std::function<void()>&) override { throw std::logic_error("not used"); }
  void post(std::function<void()> fn) override {
    std::lock_guard lock(mutex_);
    if (closed_) throw trans::InvokerClosed();
    queue_.push_back(std::move(fn));
    changed_.notify_all();
  }
  void processPending(int maxWaitMs) override {
    std::deque<std::function<void()>> calls;
    {
      std::unique_lock lock(mutex_);
      changed_.wait_for(lock, std::chrono::milliseconds(maxWaitMs), [&] { return !queue_.empty(); });
      calls.swap(queue_);
    }
    for (auto& fn : calls) fn();
  }
  void close() override {
    std::lock_guard lock(mutex_);
    closed_ = true;
    queue_.clear();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::function<void()>> queue_;
  bool closed_ = false;
};

// Puts pictures on the screen at once and draws an "effect" from the show's
// generator, as the engine does when a transition starts.
class DrawingTransitions final : public ShowTransitions {
 public:
  explicit DrawingTransitions(Random& r) : random_(r) {}
  bool start(Surface& view, const Bitmap32& picture, const std::string& selection, int frames,
             std::function<void()>) override {
    effects.push_back(selection.empty() ? 0 : random_.below(int(selection.size())));
    view.copyToScreen(picture, picture.rect(), picture.rect());
    return false;
  }
  bool busy() const override { return false; }
  bool stopRequested() const override { return false; }
  void stopAndWait() override {}
  std::vector<int> effects;

 private:
  Random& random_;
};

int threadCount() {
  int n = 0;
  if (DIR* d = opendir("/proc/self/task")) {
    while (const dirent* e = readdir(d)) n += e->d_name[0] != '.';
    closedir(d);
  }
  return n;
}

std::uint64_t checksum(const Bitmap32& b) {
  std::uint64_t h = 1469598103934665603ull;
  for (std::size_t i = 0; i < b.pixelCount(); ++i) h = (h ^ b.bits()[i]) * 1099511628211ull;
  return h;
}

class SlideShowThreadsTest : public ShowFixture {
 protected:
  struct Run {
    ShowSetup setup;
    Surface primary{Size{120, 90}};
    PictureLoader loader;
    std::optional<ShowBackground> background;
    Random random{20261216};
    FakeShowTimer timer;
    std::optional<DrawingTransitions> transitions;
    QueueInvoker invoker;
    std::optional<ThreadLoadRunner> runner;
    std::unique_ptr<SlideShow> show;

    // Runs the main thread's side until the load has ended.
    void settle() {
      while (show->loading()) invoker.processPending(50);
    }
  };

  payload::SaverContent content() {
    payload::SaverContent c;
    c.header.Seconds = 3;
    c.header.EffectSpeed = 5;
    c.header.DisplayOrder = 1;  // random
    c.header.BackPerItem = true;
    c.header.RandomBackColors = true;
    c.header.RandomBackStyle = true;
    c.extra[payload::ExtraString::Effect] = std::string("\x01\x02\x03\x04\x05", 5);
    const struct { const char* name; int w, h; QColor colour; const char* format; int mode; } pictures[] = {
        {"a.png", 300, 90, Qt::red, "png", 3},      // random place, larger than the window
        {"b.jpg", 64, 40, Qt::blue, "jpeg", 5},     // random place, fits
        {"c.bmp", 500, 300, Qt::yellow, "bmp", 5},  // fitted and moved
        {"d.png", 30, 30, Qt::cyan, "png", 0},
    };
    for (const auto& p : pictures) {
      auto it = item(picture(p.name, p.w, p.h, p.colour, p.format), std::string(".") + p.format);
      it.entry.SizeMode = p.mode;
      it.entry.Caption = p.name;
      c.items.push_back(it);
    }
    c.items.push_back(item(bytesFile("broken.png", std::string(100, 'x')), ".png"));
    c.items[1].entry.MaskIndex = 0;
    payload::PackedMask mask;
    mask.entry.Kind = 1;
    mask.data.file = halfMask("mask.png", 8, 8);
    c.masks.push_back(mask);
    return c;
  }

  std::unique_ptr<Run> makeRun(payload::SaverContent c, bool worker) {
    auto r = std::make_unique<Run>();
    const payload::Payload p = buildAndRead(std::move(c));
    r->setup = showSetupOf(p, settings::defaultsFromPayload(p.header, p.extra));
    r->background.emplace(r->loader, r->setup.background);
    r->background->chooseColours(r->random);
    r->background->paintAtRead(r->setup.files, r->primary.size());
    r->transitions.emplace(r->random);
    if (worker) r->runner.emplace(r->invoker);
    SlideShowServices services{r->primary,  nullptr,   r->setup,         *r->background,
                               r->loader,   r->random, r->timer,         *r->transitions,
                               [](bool) {}, {}};
    services.runner = worker ? &*r->runner : nullptr;
    r->show = std::make_unique<SlideShow>(services);
    return r;
  }

  // What each step showed and decided.
  struct Step {
    int current, next, interval;
    bool enabled;
    std::uint64_t screen;
    friend bool operator==(const Step&, const Step&) = default;
  };

  std::vector<Step> play(Run& r, int steps) {
    std::vector<Step> log;
    r.show->start();
    r.settle();
    for (int i = 0; i < steps; ++i) {
      log.push_back({r.show->state().currentItem, r.show->state().nextItem, r.timer.interval(),
                     r.timer.isEnabled(), checksum(r.primary.screen())});
      r.timer.fire();
      EXPECT_FALSE(r.timer.isEnabled() && r.show->loading());
      r.settle();
    }
    return log;
  }
};

TEST_F(SlideShowThreadsTest, SameSeedSameShowWithAndWithoutTheWorker) {
  auto inlineRun = makeRun(content(), false);
  auto workerRun = makeRun(content(), true);
  const std::vector<Step> a = play(*inlineRun, 24);
  const std::vector<Step> b = play(*workerRun, 24);
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i], b[i]) << "step " << i;
  EXPECT_EQ(inlineRun->transitions->effects, workerRun->transitions->effects);
  EXPECT_EQ(inlineRun->random.below(1 << 30), workerRun->random.below(1 << 30));
  // The show did move: several items, several placements.
  std::set<std::uint64_t> screens;
  for (const Step& s : a) screens.insert(s.screen);
  EXPECT_GT(screens.size(), 6u);
}

TEST_F(SlideShowThreadsTest, StoppingCancelsALoadMidDecode) {
  // A picture large enough that its decode is still running when the show stops.
  payload::SaverContent c;
  c.header.Seconds = 3;
  c.items.push_back(item(picture("small.png", 20, 20, Qt::red, "png"), ".png"));
  QImage big(5000, 3500, QImage::Format_RGB32);
  for (int y = 0; y < big.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(big.scanLine(y));
    for (int x = 0; x < big.width(); ++x) row[x] = qRgb(x * 7, y * 3, x ^ y);
  }
  const fs::path bigFile = dir() / "big.png";
  ASSERT_TRUE(big.save(QString::fromStdString(bigFile.string()), "png", 90));
  c.items.push_back(item(bigFile, ".png"));
  c.items.back().entry.SizeMode = 1;  // stretched over the window: every row is read

  // Some runtimes (the thread sanitizer's) start a helper thread of their own
  // with a process's first thread: start it before counting.
  std::thread([] {}).join();
  const int threadsBefore = threadCount();
  auto r = makeRun(c, true);
  r->show->start();
  r->settle();
  ASSERT_EQ(r->show->state().currentItem, 0);
  r->timer.fire();  // the big item starts loading
  ASSERT_TRUE(r->show->loading());
  // Let the worker get into the decode (the picture is extracted and its
  // size read within milliseconds; reading its rows takes far longer), then
  // end the show.
  for (int i = 0; i < 10 && r->show->state().currentItem == 0 && leftovers().empty(); ++i)
    r->invoker.processPending(5);
  r->invoker.processPending(30);
  r->show->stop();
  EXPECT_FALSE(r->show->loading());
  EXPECT_EQ(threadCount(), threadsBefore);
  EXPECT_EQ(r->show->state().currentItem, 0);  // the big item never reached the screen
  EXPECT_TRUE(leftovers().empty());
  // Nothing that was queued runs later.
  r->invoker.processPending(20);
  EXPECT_EQ(r->show->state().currentItem, 0);
  EXPECT_FALSE(r->timer.isEnabled());
}

TEST(PictureLoaderCancel, ACancelledLoadThrowsAndLeavesNothing) {
  testing::ensureApplication<QGuiApplication>();
  const fs::path p = fs::temp_directory_path() / ("ls-cancel-" + std::to_string(::getpid()) + ".jpg");
  QImage img(256, 256, QImage::Format_RGB32);
  img.fill(Qt::green);
  ASSERT_TRUE(img.save(QString::fromStdString(p.string()), "jpeg"));
  const std::atomic<bool> cancelled{true};
  Bitmap32 out(4, 4);
  EXPECT_THROW(PictureLoader().load(p, out, {}, PictureUse::Picture, &cancelled), LoadCancelled);
  EXPECT_TRUE(out.isEmpty());
  fs::remove(p);
}

}  // namespace
}  // namespace lantern
