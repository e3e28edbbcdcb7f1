#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "ShowFixture.h"
#include "core/Color.h"
#include "settings/SettingsTable.h"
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
