#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QWindow>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "FakeMediaPlayer.h"
#include "SaverHome.h"
#include "TestApplication.h"
#include "TestSaver.h"
#include "app/SaverSession.h"
#include "app/SurfaceView.h"

namespace lantern::app {
namespace {

namespace fs = std::filesystem;
using testing::FakeMediaPlayer;

class CountingCursor final : public platform::CursorCounter {};

std::vector<std::uint8_t> bytesOf(const std::string& s) { return {s.begin(), s.end()}; }

std::vector<std::uint8_t> redPng() {
  QImage img(40, 30, QImage::Format_RGB32);
  img.fill(Qt::red);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  img.save(&buffer, "PNG");
  return {bytes.begin(), bytes.end()};
}

// The saver's music and video items on a player that plays nothing: what
// the session starts, hands over and stops.
class SaverMediaSessionTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::ensureApplication<QApplication>(); }


  // Items: a video clip (size mode 2), then a red picture; two melodies.
  std::unique_ptr<SaverSession> start(bool mute, int items = 2) {
    payload::SaverContent content = testing::testSaverContent({});
    content.header.Seconds = 60;
    content.header.Stretch = 1;
    content.header.Mute = mute;
    content.header.Loop = true;
    payload::PackedItem clip;
    clip.entry.Ext = ".avi";
    clip.entry.SizeMode = 2;
    clip.data.bytes = bytesOf("a clip");
    content.items.push_back(clip);
    if (items > 1) {
      payload::PackedItem red;
      red.entry.Ext = ".png";
      red.data.bytes = redPng();
      content.items.push_back(red);
    }
    for (const char* ext : {".mp3", ".wav"}) {
      payload::PackedMelody m;
      m.entry.Ext = ext;
      m.data.bytes = bytesOf(std::string("melody ") + ext);
      content.melodies.push_back(m);
    }
    payload::writeSaver(home_.engine(), content, home_.path() / "saver");
    SaverSession::Services services{cursor_, (home_.path() / "saver").string(), [](const std::string&) {}};
    services.mediaPlayer = &player_;
    auto session = std::make_unique<SaverSession>(decideLaunch({"/s"}, {}), services);
    session->start();
    // The first item loads on the worker: let the main thread take it in.
    testing::spinUntil([&] { return !session->show() || !session->show()->loading(); });
    return session;
  }

  static void key(SaverSession& s) {
    QKeyEvent e(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    QCoreApplication::sendEvent(s.window().windowHandle(), &e);
  }

  testing::SaverHome home_{"ls-saver-media"};
  CountingCursor cursor_;
  FakeMediaPlayer player_;
};

TEST_F(SaverMediaSessionTest, MusicFromTheStartVideoInThePanelThenTheNextItem) {
  player_.videoSize = {0, 0, 100, 80};
  auto s = start(false);
  ASSERT_FALSE(s->endRequested());
  // The first melody started before the first item, which is the video.
  ASSERT_EQ(player_.opened.size(), 2u);
  EXPECT_EQ(fs::path(player_.opened[0]).filename(), "SSSND.mp3");
  EXPECT_EQ(fs::path(player_.opened[1]).filename(), "SSIMG.avi");
  EXPECT_TRUE(s->show()->state().videoPlaying);
  EXPECT_EQ(s->show()->pictureOnScreen(), -1);
  // No window of its own: the frames are drawn into the show's picture, in
  // the panel's place (one pixel larger than the clip, centred), and the
  // background stays around it.
  const QWidget* panel = s->window().panelDisplay();
  EXPECT_FALSE(panel->isVisible());
  const Surface& surface = s->window().primaryView()->surface();
  const Size screen = surface.size();
  const Rect place = Rect::fromXYWH(screen.width / 2 - 101 / 2, screen.height / 2 - 81 / 2, 101, 81);
  const Pixel background = surface.screen().pixel(2, 2);
  EXPECT_EQ(surface.screen().pixel(place.left + 50, place.top + 40), 0xFF000000u) << "the panel is black first";
  ASSERT_TRUE(player_.showFrame(0xFF00FF00));
  for (Point p : {Point{place.left, place.top}, Point{place.right - 1, place.bottom - 1}})
    EXPECT_EQ(surface.screen().pixel(p.x, p.y), 0xFF00FF00u) << p.x << "," << p.y;
  for (Point p : {Point{place.left - 1, place.top}, Point{place.right, place.bottom - 1}, Point{place.left, place.bottom}})
    EXPECT_EQ(surface.screen().pixel(p.x, p.y), background) << p.x << "," << p.y;
  EXPECT_EQ(home_.tempFiles(), (std::vector<std::string>{"SSIMG.avi", "SSSND.mp3"}));

  // The video's end: the panel goes, the next melody plays, the picture follows.
  ASSERT_TRUE(player_.finish());
  EXPECT_FALSE(panel->isVisible());
  EXPECT_EQ(surface.screen().pixel(place.left + 50, place.top + 40), background) << "the background is back";
  player_.showFrame(0xFF00FF00);
  EXPECT_EQ(surface.screen().pixel(place.left + 50, place.top + 40), background) << "a frame after the end showed";
  EXPECT_FALSE(s->show()->state().videoPlaying);
  ASSERT_EQ(player_.opened.size(), 3u);
  EXPECT_EQ(fs::path(player_.opened[2]).filename(), "SSSND.wav");
  ASSERT_TRUE(testing::spinUntil([&] { return s->show()->pictureOnScreen() == 1; }));
  EXPECT_EQ(home_.tempFiles(), (std::vector<std::string>{"SSSND.wav"}));

  key(*s);
  EXPECT_TRUE(s->endRequested());
  EXPECT_FALSE(player_.isOpen);
  EXPECT_FALSE(player_.notify());
  EXPECT_EQ(home_.tempFiles(), std::vector<std::string>{});
}

TEST_F(SaverMediaSessionTest, EndingTheShowDuringAVideoStopsThePlayerFirst) {
  for (bool mute : {false, true}) {
    SCOPED_TRACE(mute ? "muted" : "with music");
    player_ = {};
    auto s = start(mute, 1);
    ASSERT_TRUE(s->show()->state().videoPlaying);
    EXPECT_EQ(player_.opened.size(), mute ? 1u : 2u);
    // A single video item starts again at its end; the music stays silent.
    ASSERT_TRUE(player_.finish());
    EXPECT_TRUE(player_.playing);
    EXPECT_EQ(player_.opened.size(), mute ? 1u : 2u);
    EXPECT_TRUE(s->show()->state().videoPlaying);
    key(*s);
    EXPECT_TRUE(s->endRequested());
    EXPECT_FALSE(player_.isOpen);
    EXPECT_FALSE(s->window().panelDisplay()->isVisible());
    EXPECT_EQ(home_.tempFiles(), std::vector<std::string>{});
  }
}

TEST_F(SaverMediaSessionTest, AVideoThatCannotBeOpenedLeavesTheShowRunning) {
  player_.failOpen = true;
  auto s = start(true);
  EXPECT_FALSE(s->show()->state().videoPlaying);
  EXPECT_FALSE(s->window().panelDisplay()->isVisible());
  // The timer runs on: the picture comes next.
  player_.failOpen = false;
  EXPECT_EQ(s->show()->state().nextItem, 1);
  EXPECT_EQ(home_.tempFiles(), std::vector<std::string>{});
}

}  // namespace
}  // namespace lantern::app
