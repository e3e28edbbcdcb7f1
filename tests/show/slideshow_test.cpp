#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "ShowFixture.h"
#include "core/Color.h"
#include "settings/SettingsTable.h"
#include "show/Blend.h"
#include "show/Filter.h"
#include "show/Placement.h"
#include "show/SlideShow.h"

namespace lantern {
namespace {

using testing::FakeShowTimer;
using testing::ShowFixture;

constexpr std::uint32_t kGreenRef = 0x0000FF00;  // background colour 1, 0x00BBGGRR
constexpr Pixel kGreen = 0xFF00FF00;
constexpr Pixel kRed = 0xFFFF0000;
constexpr Pixel kBlue = 0xFF0000FF;

// Counts the transitions and copies the picture at once, like the plain path.
class CountingTransitions final : public ShowTransitions {
 public:
  bool start(Surface& view, const Bitmap32& picture, const std::string& selection, int frames,
             std::function<void()> onEnd) override {
    ++started;
    lastSelection = selection;
    lastFrames = frames;
    lastView = &view;
    view.copyToScreen(picture, picture.rect(), picture.rect());
    if (!running) return false;
    pending = std::move(onEnd);
    return true;
  }
  bool busy() const override { return bool(pending); }
  bool stopRequested() const override { return stop; }
  void stopAndWait() override { pending = nullptr; }
  void end() {
    auto f = std::move(pending);
    pending = nullptr;
    if (f) f();
  }

  int started = 0;
  std::string lastSelection;
  int lastFrames = 0;
  Surface* lastView = nullptr;
  bool running = false;  // transitions stay "running" until end()
  bool stop = false;
  std::function<void()> pending;
};

// Equal within JPEG's rounding.
::testing::AssertionResult close(Pixel got, Pixel want) {
  for (int shift : {0, 8, 16, 24})
    if (std::abs(int((got >> shift) & 0xFF) - int((want >> shift) & 0xFF)) > 4)
      return ::testing::AssertionFailure() << std::hex << got << " is not " << want;
  return ::testing::AssertionSuccess();
}

class SlideShowTest : public ShowFixture {
 protected:
  struct Show {
    ShowSetup setup;
    Surface primary{Size{80, 60}};
    std::unique_ptr<Surface> second;
    PictureLoader loader;
    std::optional<ShowBackground> background;
    Random random{42};
    FakeShowTimer timer;
    CountingTransitions transitions;
    int finishes = 0;
    std::unique_ptr<SlideShow> show;
  };

  std::unique_ptr<Show> makeShow(payload::SaverContent content, bool twoMonitors = false,
                                 std::function<void(Bitmap32&)> capture = {},
                                 std::function<bool(const std::string&, int)> startVideo = {}) {
    auto s = std::make_unique<Show>();
    content.header.BackColor1 = kGreenRef;
    content.header.BackStyle = 0;  // plain colour 1
    content.extra[payload::ExtraString::Effect] = std::string("\x01\x02", 2);
    Show* raw = s.get();
    // Read as the saver reads it, with the payload's defaults as the settings.
    const payload::Payload p = buildAndRead(std::move(content));
    s->setup = showSetupOf(p, settings::defaultsFromPayload(p.header, p.extra));
    s->background.emplace(s->loader, s->setup.background);
    s->background->paintAtRead(s->setup.files, s->primary.size());
    if (twoMonitors) s->second = std::make_unique<Surface>(Size{80, 60});
    s->show = std::make_unique<SlideShow>(SlideShowServices{
        s->primary, s->second.get(), s->setup, *s->background, s->loader, s->random, s->timer,
        s->transitions, [raw](bool f) { raw->finishes += f; }, std::move(capture), std::move(startVideo)});
    return s;
  }

  payload::SaverContent content() {
    payload::SaverContent c;
    c.header.Seconds = 5;
    c.header.Stretch = 1;  // stretch over the whole window: one colour per item
    c.header.EffectSpeed = 5;
    return c;
  }

  static Pixel centre(const Surface& s) { return s.screen().pixel(40, 30); }
};

TEST_F(SlideShowTest, StepsShowItemsAndDamagedOnesLeaveTheScreen) {
  payload::SaverContent c = content();
  c.items.push_back(item(picture("red.jpg", 64, 48, Qt::red, "jpeg"), ".JPG"));
  c.items.push_back(item(bytesFile("noise.png", std::string(500, '\x42')), ".png"));
  auto masked = item(picture("blue.png", 40, 40, Qt::blue, "png"), ".png");
  masked.entry.MaskIndex = 0;
  masked.entry.Duration = 12;
  c.items.push_back(masked);
  c.items.push_back(item(bytesFile("pic.xyz", "not a picture"), ".xyz"));
  c.items.push_back(item(bytesFile("movie.swf", "FWS\x05 not played here"), ".swf"));
  c.items.push_back(item(bytesFile("bad.bmp", "BM"), ".bmp"));
  payload::PackedMask mask;
  mask.entry.Kind = 1;
  mask.data.file = halfMask("mask.png", 8, 8);
  c.masks.push_back(mask);
  auto s = makeShow(c);

  s->show->start();
  // The first item goes straight to the screen, without a transition.
  EXPECT_TRUE(close(centre(s->primary), kRed));
  EXPECT_TRUE(close(s->primary.bitmap().pixel(40, 30), kRed));
  EXPECT_EQ(s->transitions.started, 0);
  EXPECT_TRUE(s->timer.isEnabled());
  EXPECT_EQ(s->timer.interval(), 5000);
  EXPECT_EQ(s->show->state().nextItem, 1);

  struct Step { Pixel left, right; int current; int interval; };
  const Step steps[] = {
      {kRed, kRed, 0, 5000},     // damaged PNG: the screen and the current item stay
      {kBlue, kGreen, 2, 12000},  // masked: left half picture, right half background; Duration 12
      {kBlue, kGreen, 2, 12000},  // unknown extension
      {kBlue, kGreen, 2, 12000},  // Flash movie: no player, the show goes on
      {kBlue, kGreen, 2, 12000},  // damaged BMP
      {kRed, kRed, 0, 5000},
  };
  for (const Step& st : steps) {
    s->timer.fire();
    EXPECT_TRUE(close(s->primary.screen().pixel(5, 30), st.left));
    EXPECT_TRUE(close(s->primary.screen().pixel(75, 30), st.right));
    EXPECT_EQ(s->show->state().currentItem, st.current);
    EXPECT_EQ(s->timer.interval(), st.interval);
    EXPECT_TRUE(s->timer.isEnabled());
    EXPECT_EQ(leftovers(), std::vector<std::string>{}) << "extracted files are removed";
  }
  EXPECT_EQ(s->transitions.started, 2);
  EXPECT_EQ(s->transitions.lastSelection, std::string("\x01\x02", 2));
  EXPECT_EQ(s->transitions.lastFrames, 16);  // (80 div 5) div 4 * 4
}

// Pictures larger than the window drawn unscaled keep only the part that
// can show (mirrored from the other side, the mask cut alike): the screen
// is what the whole picture gives.
TEST_F(SlideShowTest, UnscaledPicturesLargerThanTheWindowShowAsWhole) {
  QImage img(131, 97, QImage::Format_RGB32), maskImg(53, 41, QImage::Format_RGB32);
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) img.setPixel(x, y, qRgb(x * 255 / 131, y * 255 / 97, (x * y) % 256));
  for (int y = 0; y < maskImg.height(); ++y)
    for (int x = 0; x < maskImg.width(); ++x) maskImg.setPixel(x, y, qRgb(0, 0, (x * 5 + y * 3) % 256));
  const std::filesystem::path pic = dir() / "big.png", maskFile = dir() / "mask.png";
  ASSERT_TRUE(img.save(QString::fromStdString(pic.string()), "png"));
  ASSERT_TRUE(maskImg.save(QString::fromStdString(maskFile.string()), "png"));
  payload::SaverContent c = content();
  for (const int filter : {0, 1}) {
    auto it = item(pic, ".png");
    it.entry.SizeMode = int(SizeMode::Centre);
    it.entry.Filter = filter;
    it.entry.MaskIndex = filter ? 0 : -1;
    c.items.push_back(it);
  }
  payload::PackedMask mask;
  mask.entry.Kind = 1;
  mask.data.file = maskFile;
  c.masks.push_back(mask);
  c.header.DisplayOrder = 0;
  auto s = makeShow(c);

  const PictureLoader loader;
  const Rect rect = Rect::fromXYWH((80 - 131) / 2, (60 - 97) / 2, 131, 97);
  s->show->start();
  for (const int filter : {0, 1}) {
    SCOPED_TRACE(filter);
    if (filter) s->timer.fire();
    ASSERT_EQ(s->show->pictureOnScreen(), filter);
    Bitmap32 whole, wholeMask, expected = s->background->bitmap();
    loader.load(pic, whole, rect.size());
    ApplyFilter(whole, filter);
    loader.load(maskFile, wholeMask, rect.size(), PictureUse::Mask);
    BlendPicture(whole, expected, rect, filter ? &wholeMask : nullptr);
    EXPECT_TRUE(s->show->composite() == expected);
  }
}

TEST_F(SlideShowTest, TimerWaitsForTheTransitionAndCarriesOutAStop) {
  payload::SaverContent c = content();
  c.items.push_back(item(picture("red.png", 8, 8, Qt::red, "png"), ".png"));
  c.items.push_back(item(picture("blue.png", 8, 8, Qt::blue, "png"), ".png"));
  auto s = makeShow(c);
  s->transitions.running = true;
  s->show->start();
  s->timer.fire();
  EXPECT_EQ(s->transitions.started, 1);
  EXPECT_FALSE(s->timer.isEnabled()) << "the display time counts from the end of the transition";
  s->transitions.end();
  EXPECT_TRUE(s->timer.isEnabled());
  EXPECT_EQ(s->finishes, 0);
  // A stop asked for during a transition is carried out when it ends.
  s->timer.fire();
  s->transitions.stop = true;
  s->transitions.end();
  EXPECT_EQ(s->finishes, 1);
  // And the timer, seeing the flag, finishes instead of stepping.
  const int before = s->transitions.started;
  s->timer.fireAnyway();
  EXPECT_EQ(s->finishes, 2);
  EXPECT_EQ(s->transitions.started, before);
}

// A host's window changes size: the background and the picture on the
// screen are drawn again at the new size at once, without a transition and
// without moving the show on; during a transition, as soon as it ends.
TEST_F(SlideShowTest, ResizeDrawsTheItemOnTheScreenAgainAtTheNewSize) {
  payload::SaverContent c = content();
  c.header.Stretch = 0;  // fitted: the picture's place depends on the window's shape
  c.items.push_back(item(picture("red.png", 8, 8, Qt::red, "png"), ".png"));
  c.items.push_back(item(picture("blue.png", 8, 8, Qt::blue, "png"), ".png"));
  auto s = makeShow(c);
  s->show->start();
  ASSERT_EQ(s->show->pictureOnScreen(), 0);
  const int transitions = s->transitions.started;
  const int next = s->show->state().nextItem;

  s->primary.resize(Size{160, 60});
  s->show->resized();
  // A 60 x 60 square in the middle, the background beside it.
  EXPECT_EQ(s->primary.screen().pixel(10, 30), kGreen);
  EXPECT_TRUE(close(s->primary.screen().pixel(80, 30), kRed));
  EXPECT_EQ(s->primary.screen().pixel(150, 30), kGreen);
  EXPECT_EQ(s->primary.screen().pixel(159, 59), kGreen);
  EXPECT_EQ(s->transitions.started, transitions);
  EXPECT_EQ(s->show->state().nextItem, next);
  EXPECT_TRUE(s->timer.isEnabled());

  // Resized while the next picture's transition runs: that picture, at the
  // new size, once the transition has ended.
  s->transitions.running = true;
  s->timer.fire();
  ASSERT_TRUE(s->transitions.busy());
  s->primary.resize(Size{60, 120});
  s->show->resized();
  s->transitions.end();
  EXPECT_EQ(s->show->pictureOnScreen(), 1);
  EXPECT_EQ(s->primary.screen().pixel(30, 10), kGreen);
  EXPECT_TRUE(close(s->primary.screen().pixel(30, 60), kBlue));
  EXPECT_EQ(s->primary.screen().pixel(59, 119), kGreen);
  EXPECT_TRUE(s->timer.isEnabled());
}

TEST_F(SlideShowTest, SinglePictureAndIntroWithTwoItems) {
  {
    payload::SaverContent c = content();
    c.items.push_back(item(picture("red.png", 8, 8, Qt::red, "png"), ".png"));
    auto s = makeShow(c);
    s->show->start();
    EXPECT_EQ(centre(s->primary), kRed);
    EXPECT_FALSE(s->timer.isEnabled());
    EXPECT_TRUE(s->show->effectSelection().empty());
  }
  {
    payload::SaverContent c = content();
    c.header.IntroItem = true;
    c.items.push_back(item(picture("red.png", 8, 8, Qt::red, "png"), ".png"));
    c.items.push_back(item(picture("blue.png", 8, 8, Qt::blue, "png"), ".png"));
    auto s = makeShow(c);
    s->show->start();
    EXPECT_EQ(centre(s->primary), kRed);
    s->timer.fire();
    EXPECT_EQ(centre(s->primary), kBlue);
    EXPECT_EQ(s->transitions.lastSelection, std::string("\x01\x02", 2));
    s->timer.fire();  // item 1 again, now without an effect
    EXPECT_EQ(s->transitions.lastSelection, "");
    EXPECT_EQ(s->show->state().currentItem, 1);
  }
}

TEST_F(SlideShowTest, DesktopStartAndNoItems) {
  payload::SaverContent c = content();
  c.header.DesktopStart = true;
  c.items.push_back(item(picture("red.png", 8, 8, Qt::red, "png"), ".png"));
  c.items.push_back(item(picture("blue.png", 8, 8, Qt::blue, "png"), ".png"));
  auto s = makeShow(c, false, [](Bitmap32& b) { b.fill(0xFFFFFF00); });
  s->show->start();
  EXPECT_EQ(centre(s->primary), 0xFFFFFF00u);
  EXPECT_EQ(s->timer.interval(), 1);
  EXPECT_TRUE(s->timer.isEnabled());
  EXPECT_FALSE(s->show->desktopStart());
  s->timer.fire();  // the item chosen at the start, through a transition
  EXPECT_EQ(centre(s->primary), kRed);
  EXPECT_EQ(s->transitions.started, 1);
  EXPECT_EQ(s->timer.interval(), 5000);

  auto empty = makeShow(content());
  empty->show->start();
  EXPECT_FALSE(empty->timer.isEnabled());
  EXPECT_EQ(centre(empty->primary), 0xFF000000u);  // nothing was loaded
}

TEST_F(SlideShowTest, TwoMonitorsAlternate) {
  payload::SaverContent c = content();
  c.items.push_back(item(picture("red.png", 8, 8, Qt::red, "png"), ".png"));
  c.items.push_back(item(picture("blue.png", 8, 8, Qt::blue, "png"), ".png"));
  c.items.push_back(item(bytesFile("movie.swf", "FWS"), ".swf"));
  auto s = makeShow(c, true);
  s->show->start();
  // The first picture goes to both monitors.
  EXPECT_EQ(centre(s->primary), kRed);
  EXPECT_EQ(centre(*s->second), kRed);
  EXPECT_TRUE(s->show->primaryTurn());
  s->timer.fire();
  EXPECT_EQ(s->transitions.lastView, s->second.get());
  EXPECT_EQ(centre(*s->second), kBlue);
  EXPECT_EQ(centre(s->primary), kRed);
  s->timer.fire();  // the Flash item does not change the turn
  s->timer.fire();
  EXPECT_EQ(s->transitions.lastView, &s->primary);
  EXPECT_EQ(centre(s->primary), kRed);
}

long rssKiB() {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

// Video items go to the player; while one plays the timer rests, and its
// end brings the next item at once.
TEST_F(SlideShowTest, VideoItemsStopTheTimerUntilTheyEnd) {
  payload::SaverContent c = content();
  c.items.push_back(item(picture("red.jpg", 64, 48, Qt::red, "jpeg"), ".jpg"));
  auto clip = item(bytesFile("clip.avi", "RIFF clip"), ".AVI");
  clip.entry.SizeMode = 2;
  c.items.push_back(clip);
  c.items.push_back(item(picture("blue.png", 40, 40, Qt::blue, "png"), ".png"));
  bool plays = true;
  std::vector<std::pair<std::string, int>> started;  // file, size mode
  auto s = makeShow(c, true, {}, [&](const std::string& file, int mode) {
    started.emplace_back(file, mode);
    return plays;
  });
  s->show->start();
  s->timer.fireAnyway();  // the video
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0].second, 2);
  EXPECT_TRUE(std::filesystem::exists(started[0].first)) << "the player needs the file";
  EXPECT_TRUE(s->show->state().videoPlaying);
  EXPECT_EQ(s->show->state().currentPicture, -1);
  EXPECT_EQ(s->show->pictureOnScreen(), -1);
  EXPECT_EQ(s->show->state().currentItem, 1);
  EXPECT_FALSE(s->timer.isEnabled());
  // Behind the panel both screens show the background.
  EXPECT_TRUE(close(centre(s->primary), kGreen));
  EXPECT_TRUE(close(centre(*s->second), kGreen));
  EXPECT_EQ(s->transitions.started, 0);

  s->show->videoEnded();
  EXPECT_FALSE(s->show->state().videoPlaying);
  EXPECT_TRUE(s->timer.isEnabled());
  EXPECT_EQ(s->timer.interval(), 1);
  std::filesystem::remove(started[0].first);  // the player's part
  s->timer.fireAnyway();
  EXPECT_EQ(s->show->state().currentItem, 2);
  EXPECT_EQ(s->transitions.started, 1) << "the picture after a video comes through a transition";

  // A clip that cannot play: the show goes on and its file goes.
  plays = false;
  s->timer.fireAnyway();  // red
  s->timer.fireAnyway();  // the clip
  ASSERT_EQ(started.size(), 2u);
  EXPECT_FALSE(s->show->state().videoPlaying);
  EXPECT_EQ(s->show->state().currentItem, 0);
  EXPECT_TRUE(s->timer.isEnabled());
  EXPECT_EQ(leftovers(), std::vector<std::string>{});
}

TEST_F(SlideShowTest, SingleVideoItemKeepsTheTimerOff) {
  payload::SaverContent c = content();
  c.items.push_back(item(bytesFile("clip.wmv", "clip"), ".wmv"));
  int starts = 0;
  auto s = makeShow(c, false, {}, [&](const std::string&, int) { return ++starts > 0; });
  s->show->start();
  EXPECT_EQ(starts, 1);
  EXPECT_TRUE(s->show->state().videoPlaying);
  EXPECT_FALSE(s->timer.isEnabled());
}

// Many steps over damaged pictures, masks and unknown kinds: no crash, no
// leftover files, memory flat.
TEST_F(SlideShowTest, SoakOfDamagedItems) {
  payload::SaverContent c = content();
  c.header.DisplayOrder = 1;
  auto good = item(picture("red.jpg", 300, 200, Qt::red, "jpeg"), ".jpg");
  good.entry.MaskIndex = 1;  // a damaged mask: the picture is hidden
  good.entry.Caption = "Caption";
  c.items.push_back(good);
  auto masked = item(picture("blue.png", 120, 90, Qt::blue, "png"), ".png");
  masked.entry.MaskIndex = 7;  // no such mask
  c.items.push_back(masked);
  c.items.push_back(item(bytesFile("noise.jpg", "\xFF\xD8\xFF garbage"), ".jpg"));
  c.items.push_back(item(bytesFile("noise.gif", "GIF89a"), ".gif"));
  c.items.push_back(item(bytesFile("x.wmf", "\xD7\xCD\xC6\x9A"), ".wmf"));
  c.items.push_back(item(bytesFile("clip.avi", "RIFF"), ".avi"));
  c.items.push_back(item(picture("g.gif", 1, 1, Qt::green, "png"), ".gif"));  // PNG bytes named GIF
  payload::PackedMask ok;
  ok.entry.Kind = 1;
  ok.data.file = halfMask("mask.png", 4, 4);
  c.masks.push_back(ok);
  payload::PackedMask bad;
  bad.entry.Kind = 0;
  bad.data.file = bytesFile("bad.bmp", "BM\x10");
  c.masks.push_back(bad);
  auto s = makeShow(c);
  s->show->start();
  long at1000 = 0;
  for (int i = 1; i <= 10000; ++i) {
    s->timer.fireAnyway();
    if (i == 1000) at1000 = rssKiB();
  }
  const long at10000 = rssKiB();
  std::cout << "[ soak     ] RSS after 1,000 steps " << at1000 << " KiB, after 10,000 " << at10000
            << " KiB\n";
  EXPECT_EQ(leftovers(), std::vector<std::string>{});
#if !defined(__SANITIZE_ADDRESS__)
  EXPECT_LT(at10000 - at1000, 4096) << "memory grows with the number of steps";
#endif
}

}  // namespace
}  // namespace lantern

// ---- Flash items ---------------------------------------------------------

namespace lantern {
namespace {

namespace flash {

// Timers on one fake clock: each runs its handler when its interval has
// passed since it was turned on or its interval was set, then counts again.
class Clock {
 public:
  class Timer final : public ShowTimer {
   public:
    explicit Timer(Clock& c) : clock_(c) {}
    void setInterval(int ms) override {
      interval_ = ms;
      due_ = clock_.now + ms;
    }
    int interval() const override { return interval_; }
    void setEnabled(bool on) override {
      if (on && !enabled_) due_ = clock_.now + interval_;
      enabled_ = on;
    }
    bool isEnabled() const override { return enabled_; }
    void setHandler(std::function<void()> h) override { handler_ = std::move(h); }

   private:
    friend class Clock;
    Clock& clock_;
    int interval_ = 0;
    bool enabled_ = false;
    std::int64_t due_ = 0;
    std::function<void()> handler_;
  };

  // Runs the timers in time order until `until` (ms) or `done` holds.
  void runUntil(std::int64_t until, const std::function<bool()>& done = [] { return false; }) {
    while (!done()) {
      Timer* next = nullptr;
      for (Timer* t : timers)
        if (t->enabled_ && (!next || t->due_ < next->due_)) next = t;
      if (!next || next->due_ > until) {
        now = until;
        return;
      }
      now = next->due_;
      next->due_ = now + std::max(next->interval_, 1);
      next->handler_();
    }
  }

  std::int64_t now = 0;
  std::vector<Timer*> timers;
};

class FakeFlash final : public FlashItems {
 public:
  explicit FakeFlash(Clock& c) : clock_(c) {}
  void loadFlash(const std::string& file, int sizeMode, bool mouseInput) override {
    log.push_back("load " + std::to_string(sizeMode) + (mouseInput ? " mouse" : " no-mouse"));
    lastFile = file;
    if (failLoad) throw std::runtime_error("no Flash module");
    fileSeen = std::filesystem::exists(file);
  }
  void play() override {
    log.push_back("play");
    startedAt = clock_.now;
    playing = true;
  }
  bool isPlaying() override {
    ++watched;
    return playing && (stopsAfterMs < 0 || clock_.now - startedAt < stopsAfterMs);
  }
  bool frameDrawn() override { return playing && drawsAfterMs >= 0 && clock_.now - startedAt >= drawsAfterMs; }
  void closeAndStop() override {
    log.push_back("close");
    playing = false;
  }

  Clock& clock_;
  std::vector<std::string> log;
  std::int64_t startedAt = 0;
  std::int64_t stopsAfterMs = -1;  // the movie stops by itself this long after play()
  std::int64_t drawsAfterMs = 0;   // its first frame shows this long after play(); -1: never
  bool playing = false;
  bool failLoad = false;
  bool fileSeen = false;
  std::string lastFile;
  int watched = 0;
};

}  // namespace flash

class FlashShowTest : public SlideShowTest {
 protected:
  struct FlashShow {
    std::unique_ptr<Show> base;
    flash::Clock clock;
    std::unique_ptr<flash::Clock::Timer> timer, flashTimer;
    std::unique_ptr<flash::FakeFlash> flash;
    std::unique_ptr<SlideShow> show;
  };

  std::unique_ptr<FlashShow> makeFlashShow(payload::SaverContent c) {
    auto f = std::make_unique<FlashShow>();
    f->base = makeShow(std::move(c));
    f->timer = std::make_unique<flash::Clock::Timer>(f->clock);
    f->flashTimer = std::make_unique<flash::Clock::Timer>(f->clock);
    f->clock.timers = {f->timer.get(), f->flashTimer.get()};
    f->flash = std::make_unique<flash::FakeFlash>(f->clock);
    Show& b = *f->base;
    SlideShowServices services{b.primary, b.second.get(), b.setup, *b.background, b.loader, b.random,
                               *f->timer, b.transitions, [](bool) {}, {}};
    services.flash = f->flash.get();
    services.flashTimer = f->flashTimer.get();
    f->show = std::make_unique<SlideShow>(services);
    return f;
  }

  payload::PackedItem movie(int duration, int sizeMode = -1) {
    auto it = item(bytesFile("movie.swf", "FWS\x0a the player is a fake"), ".swf");
    it.entry.Duration = duration;
    it.entry.SizeMode = sizeMode;
    return it;
  }
};

TEST_F(FlashShowTest, MovieThatStopsEndsItsItemWithinOneWatch) {
  payload::SaverContent c = content();
  c.header.Stretch = 2;
  c.items.push_back(item(picture("red.png", 64, 48, Qt::red, "png"), ".png"));
  c.items.push_back(movie(20));
  c.items.push_back(item(picture("blue.png", 64, 48, Qt::blue, "png"), ".png"));
  auto f = makeFlashShow(c);
  f->flash->stopsAfterMs = 8000;

  f->show->start();  // red, 5 s
  f->clock.runUntil(60000, [&] { return f->show->state().flashPlaying; });
  EXPECT_EQ(f->clock.now, 5000);
  EXPECT_EQ(f->flash->log, (std::vector<std::string>{"load 2 mouse", "play"}));
  EXPECT_TRUE(f->flash->fileSeen);
  EXPECT_EQ(f->show->state().currentItem, 1);
  EXPECT_EQ(f->show->state().currentPicture, -1);
  EXPECT_EQ(f->show->pictureOnScreen(), -1);  // F2 finds no picture to make the wallpaper
  EXPECT_EQ(f->timer->interval(), 20000);  // Duration 20
  EXPECT_TRUE(f->flashTimer->isEnabled());
  EXPECT_EQ(f->flashTimer->interval(), kFlashTimerMs);
  // Behind the movie, the views show the background.
  EXPECT_EQ(centre(f->base->primary), kGreen);

  // The movie stops after 8 s: the next item follows within one watch.
  f->clock.runUntil(60000, [&] { return f->show->state().currentItem == 2; });
  EXPECT_GE(f->clock.now, 5000 + 8000);
  EXPECT_LE(f->clock.now, 5000 + 8000 + kFlashTimerMs + 1);
  EXPECT_EQ(f->flash->log.back(), "close");
  EXPECT_FALSE(f->flashTimer->isEnabled());
  EXPECT_FALSE(f->show->state().flashPlaying);
  EXPECT_FALSE(std::filesystem::exists(f->flash->lastFile)) << "the movie's file is removed";
  EXPECT_EQ(f->timer->interval(), 5000);
}

TEST_F(FlashShowTest, DurationRules) {
  // Duration -> (watched, interval while it plays, Duration afterwards).
  struct Case {
    int duration;
    bool watched;
    int intervalMs;
    int after;
  };
  const Case cases[] = {
      {20, true, 20000, 20},
      {0, true, 5000, 0},  // Seconds
      {-1, true, 86400000, 86400},
      {-2, false, 86400000, 86400},
      {-7, true, 86400000, 86400},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.duration);
    EXPECT_EQ(flashDurationRule(k.duration), (FlashDurationRule{k.watched, k.after}));
    payload::SaverContent c = content();
    c.items.push_back(item(picture("red.png", 8, 8, Qt::red, "png"), ".png"));
    c.items.push_back(movie(k.duration));
    auto f = makeFlashShow(c);
    f->show->start();
    f->timer->setInterval(1);  // straight to the movie
    f->clock.runUntil(10);
    ASSERT_TRUE(f->show->state().flashPlaying);
    EXPECT_TRUE(f->flashTimer->isEnabled()) << "watching for the first frame";
    f->clock.runUntil(10 + 2 * kFlashTimerMs);  // the first frame has been seen
    EXPECT_EQ(f->flashTimer->isEnabled(), k.watched);
    EXPECT_EQ(f->timer->interval(), k.intervalMs);
    EXPECT_EQ(f->show->duration(1), k.after);
  }
}

TEST_F(FlashShowTest, UnwatchedMovieIsWatchedTheSecondTime) {
  payload::SaverContent c = content();
  c.items.push_back(item(picture("red.png", 8, 8, Qt::red, "png"), ".png"));
  c.items.push_back(movie(-2));
  auto f = makeFlashShow(c);
  f->flash->stopsAfterMs = 3000;
  f->show->start();
  f->clock.runUntil(100000000, [&] { return f->show->state().flashPlaying; });
  const std::int64_t firstStart = f->clock.now;
  EXPECT_EQ(f->flash->watched, 0);
  // Its stop is not seen: it stays the day from its first frame (one watch).
  f->clock.runUntil(100000000, [&] { return !f->show->state().flashPlaying; });
  EXPECT_EQ(f->clock.now - firstStart, kFlashTimerMs + 86400000);
  EXPECT_EQ(f->flash->watched, 0);
  // Picture, then the movie again: now its end is watched.
  f->clock.runUntil(100000000, [&] { return f->show->state().flashPlaying; });
  const std::int64_t secondStart = f->clock.now;
  f->clock.runUntil(100000000, [&] { return !f->show->state().flashPlaying; });
  EXPECT_GT(f->flash->watched, 0);
  EXPECT_LE(f->clock.now - secondStart, 3000 + kFlashTimerMs);
}

TEST_F(FlashShowTest, SingleMovieReloadsAndAFailedLoadLeavesTheScreen) {
  payload::SaverContent c = content();
  c.items.push_back(movie(2));
  auto f = makeFlashShow(c);
  f->show->start();
  f->clock.runUntil(kFlashTimerMs);  // its first frame is seen
  EXPECT_TRUE(f->timer->isEnabled()) << "a single Flash item keeps the timer on";
  f->clock.runUntil(4500);
  EXPECT_EQ(f->flash->log, (std::vector<std::string>{"load 1 mouse", "play", "close", "load 1 mouse",
                                                     "play", "close", "load 1 mouse", "play"}));

  // A movie that cannot be loaded: no movie, the show goes on.
  payload::SaverContent two = content();
  two.header.ExitMouseMove = true;
  two.items.push_back(item(picture("red.png", 8, 8, Qt::red, "png"), ".png"));
  two.items.push_back(movie(0));
  auto g = makeFlashShow(two);
  g->flash->failLoad = true;
  g->show->start();
  g->clock.runUntil(5000);
  EXPECT_EQ(g->flash->log, (std::vector<std::string>{"load 1 no-mouse"}));
  EXPECT_FALSE(g->show->state().flashPlaying);
  EXPECT_FALSE(g->flashTimer->isEnabled());
  EXPECT_EQ(g->show->state().currentItem, 0);
  EXPECT_TRUE(g->timer->isEnabled());
  EXPECT_FALSE(std::filesystem::exists(g->flash->lastFile)) << "the movie's file is removed";
}

TEST_F(FlashShowTest, DisplayTimeCountsFromTheFirstFrame) {
  // (Duration, first frame after play in ms; -1 never) -> the movie's time on
  // the screen. Duration -2 is not watched for its end, but for its first
  // frame it is.
  struct Case {
    int duration;
    std::int64_t drawsAfterMs;
    std::int64_t onScreenMs;
  };
  const Case cases[] = {
      {0, 4700, 4700 + 5000},  // Seconds, from the watch that sees the frame
      {12, 0, 100 + 12000},
      {-2, 3000, 3000 + 86400000},
      {-1, -1, kFlashFirstFrameWaitMs + 1},  // never drawn: given up, the next item follows
      {-2, -1, kFlashFirstFrameWaitMs + 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.duration) + " " + std::to_string(k.drawsAfterMs));
    payload::SaverContent c = content();
    c.items.push_back(item(picture("red.png", 8, 8, Qt::red, "png"), ".png"));
    c.items.push_back(movie(k.duration));
    auto f = makeFlashShow(c);
    f->flash->drawsAfterMs = k.drawsAfterMs;
    f->show->start();
    f->clock.runUntil(200000000, [&] { return f->show->state().flashPlaying; });
    const std::int64_t loaded = f->clock.now;
    EXPECT_FALSE(f->timer->isEnabled()) << "the display time waits for the first frame";
    f->clock.runUntil(200000000, [&] { return !f->show->state().flashPlaying; });
    EXPECT_EQ(f->clock.now - loaded, k.onScreenMs);
    f->clock.runUntil(200000000, [&] { return f->show->state().currentItem == 0; });
    EXPECT_TRUE(f->show->state().currentPicture == 0) << "the show went on to the picture";
  }
}

TEST_F(FlashShowTest, MovieStoppingBeforeItsFirstFrameEndsItsItem) {
  payload::SaverContent c = content();
  c.items.push_back(item(picture("red.png", 8, 8, Qt::red, "png"), ".png"));
  c.items.push_back(movie(20));
  auto f = makeFlashShow(c);
  f->flash->drawsAfterMs = -1;
  f->flash->stopsAfterMs = 1000;  // its player went away
  f->show->start();
  f->clock.runUntil(100000, [&] { return f->show->state().flashPlaying; });
  const std::int64_t loaded = f->clock.now;
  f->clock.runUntil(100000, [&] { return !f->show->state().flashPlaying; });
  EXPECT_LE(f->clock.now - loaded, 1000 + kFlashTimerMs + 1);
}

}  // namespace
}  // namespace lantern
