/*
 * Tests F2 in a running saver, which saves the picture on screen as the wallpaper. RecordingSetter
 * stands in for the desktop call and records each file and layout it receives. The fixture points
 * XDG_DATA_HOME into a SaverHome tree, and start builds a one-item saver and pumps events until
 * the first item has loaded. The tests then check the setter's calls, the BMP under the data
 * folder, the Desktop key in the settings store, leftover temporary files and the note drawn on
 * the primary view. They also check that F2 never ends the show while other keys still do.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QThread>
#include <QWindow>

#include "FakeMediaPlayer.h"
#include "SaverHome.h"
#include "TestApplication.h"
#include "TestSaver.h"
#include "app/SaverSession.h"
#include "app/SurfaceView.h"
#include "settings/JsonSettingsStore.h"

namespace lantern::app {
namespace {

namespace fs = std::filesystem;

class CountingCursor final : public platform::CursorCounter {};

// Always reports success with an empty second member, so the session takes its success path; calls
// keeps every request in order.
struct RecordingSetter final : WallpaperSetter {
  WallpaperSetResult setWallpaper(const fs::path& file, WallpaperLayout layout) override {
    calls.emplace_back(file, layout);
    return {true, {}};
  }
  std::vector<std::pair<fs::path, WallpaperLayout>> calls;
};

// Encodes the image into bytes in a Qt format name such as "JPEG"; quality 95 keeps a JPEG's two
// halves close to their colours.
std::vector<std::uint8_t> encoded(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format, 95);
  return {bytes.begin(), bytes.end()};
}

// 40 x 30: left half red, right half blue.
QImage halves() {
  QImage img(40, 30, QImage::Format_RGB32);
  img.fill(QColor(0x20, 0x40, 0xD0));
  // Paints columns 0 to 19 over the blue fill, which gives the red left half.
  QPainter(&img).fillRect(0, 0, 20, 30, QColor(0xD0, 0x20, 0x30));
  return img;
}

// The full pixel value the surface is expected to hold for the background.
constexpr Pixel kBack = 0xFF996633;

class SaverWallpaperTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::ensureApplication<QApplication>(); }

  // wallpaper() expects the BMP below this folder; TearDown unsets the variable so later suites
  // see the default.
  void SetUp() override { ::setenv("XDG_DATA_HOME", (home_.path() / "data").c_str(), 1); }
  void TearDown() override { ::unsetenv("XDG_DATA_HOME"); }

  // A saver of one item, stored as given, shown for a minute.
  std::unique_ptr<SaverSession> start(const std::string& ext, std::vector<std::uint8_t> bytes, int stretch) {
    testing::TestSaverOptions o;
    // Drops the top byte: 0xFF996633 becomes 0x996633 for the saver option.
    o.backColour = kBack & 0xFFFFFF;
    payload::SaverContent content = testing::testSaverContent(o);
    content.header.Seconds = 60;
    // Passed through unchanged; the first test uses 4, which it expects to map to the Centred
    // layout.
    content.header.Stretch = std::uint32_t(stretch);
    payload::PackedItem item;
    item.entry.Ext = ext;
    item.data.bytes = std::move(bytes);
    content.items.push_back(item);
    payload::writeSaver(home_.engine(), content, home_.path() / "saver");
    // The Services braces give, in order, the cursor, the saver path, an open callback that
    // ignores its address, the wallpaper setter and the media player.
    auto session = std::make_unique<SaverSession>(
        decideLaunch({"/s"}, {}),
        SaverSession::Services{cursor_, (home_.path() / "saver").string(), [](const std::string&) {}, &setter_,
                               &player_});
    session->start();
    // The first item loads on the worker: let the main thread take it in.
    for (int i = 0; i < 4000 && session->show() && session->show()->loading(); ++i) {
      QCoreApplication::processEvents();
      QThread::msleep(5);
    }
    return session;
  }

  static void key(SaverSession& s, QEvent::Type type, int which) {
    QKeyEvent e(type, which, Qt::NoModifier);
    QCoreApplication::sendEvent(s.window().windowHandle(), &e);
  }

  fs::path wallpaper() const { return home_.path() / "data" / "lanternslide" / "Screen Saver Wallpaper.bmp"; }
  bool noWallpaperTempFile() const {
    const auto names = home_.tempFiles();
    // rfind with position 0 is a prefix test: it is true only for names that begin with SSWIMG.
    return std::none_of(names.begin(), names.end(), [](const std::string& n) { return n.rfind("SSWIMG", 0) == 0; });
  }

  testing::SaverHome home_{"ls-saver-wallpaper"};
  CountingCursor cursor_;
  RecordingSetter setter_;
  testing::FakeMediaPlayer player_;
};

TEST_F(SaverWallpaperTest, F2SetsThePictureAndNeitherItsPressNorItsReleaseEndsTheShow) {
  auto s = start(".jpg", encoded(halves(), "JPEG"), 4);
  // F2 only acts on a picture that is on screen, so index 0 must be showing first.
  ASSERT_FALSE(s->endRequested());
  ASSERT_EQ(s->show()->pictureOnScreen(), 0);

  key(*s, QEvent::KeyPress, Qt::Key_F2);
  // The release is sent as well, because a release of any other key ends the show, as the end of
  // the test shows.
  key(*s, QEvent::KeyRelease, Qt::Key_F2);
  EXPECT_FALSE(s->endRequested());

  ASSERT_EQ(setter_.calls.size(), 1u);
  EXPECT_EQ(setter_.calls[0].first, wallpaper());
  EXPECT_EQ(setter_.calls[0].second, WallpaperLayout::Centred);  // Stretch 4
  // The BMP keeps the item's own 40 by 30 size, whatever the stretch mode.
  EXPECT_EQ(QImage(QString::fromStdString(wallpaper().string()), "BMP").size(), QSize(40, 30));
  EXPECT_TRUE(noWallpaperTempFile());
  // Reads the store back and checks that the Desktop key's Wallpaper value is the BMP's path.
  settings::JsonSettingsStore store(home_.path() / "config" / "lanternslide");
  const auto desktop = store.readKey("Control Panel\\Desktop");
  ASSERT_TRUE(desktop);
  EXPECT_EQ(desktop->at("Wallpaper"), settings::StoreValue(wallpaper().string()));
  // The note on the primary view.
  EXPECT_EQ(s->window().primaryView()->surface().screen().pixel(100, 200), 0xFFFFFFFFu);

  // Every other key keeps its rule: this release ends the show.
  key(*s, QEvent::KeyRelease, Qt::Key_A);
  // The F2 handling must not have turned off the usual release rule.
  EXPECT_TRUE(s->endRequested());
}

TEST_F(SaverWallpaperTest, AWallpaperThatCannotBeWrittenLeavesNoTemporaryFileAndTheShowGoesOn) {
  // The data folder's place is taken by a file: the picture is extracted,
  // its conversion cannot be saved.
  fs::create_directories(home_.path() / "data");
  // A plain file where the folder should be makes the BMP impossible to save below it.
  std::ofstream(home_.path() / "data" / "lanternslide") << "not a folder";
  auto s = start(".png", encoded(halves(), "PNG"), 0);
  ASSERT_EQ(s->show()->pictureOnScreen(), 0);

  ::testing::internal::CaptureStderr();
  key(*s, QEvent::KeyPress, Qt::Key_F2);
  key(*s, QEvent::KeyRelease, Qt::Key_F2);
  // The captured stderr must report the failure, since the show itself goes on with no visible
  // change.
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("wallpaper not set"), std::string::npos) << err;
  EXPECT_FALSE(s->endRequested());
  // The setter is never reached without a saved BMP, and the Desktop key stays unwritten.
  EXPECT_TRUE(setter_.calls.empty());
  EXPECT_TRUE(noWallpaperTempFile());
  settings::JsonSettingsStore store(home_.path() / "config" / "lanternslide");
  EXPECT_FALSE(store.readKey("Control Panel\\Desktop"));
}

TEST_F(SaverWallpaperTest, F2WithoutAPictureOnTheScreenDoesNothing) {
  struct Case {
    const char* what;
    std::string ext;
    std::vector<std::uint8_t> bytes;
  };
  // The case names say why nothing is on screen; both must report pictureOnScreen as -1.
  const Case cases[] = {
      {"a video item", ".avi", {'R', 'I', 'F', 'F', 0, 0, 0, 0}},
      {"a picture that never showed", ".jpg", {0xFF, 0xD8, 0xFF, 0xE0, 1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto s = start(c.ext, c.bytes, 1);
    ASSERT_FALSE(s->endRequested());
    EXPECT_EQ(s->show()->pictureOnScreen(), -1);
    // The background, or the black of a video's panel drawn into the show.
    const Bitmap32 before = s->window().primaryView()->surface().screen();
    key(*s, QEvent::KeyPress, Qt::Key_F2);
    key(*s, QEvent::KeyRelease, Qt::Key_F2);
    EXPECT_FALSE(s->endRequested());
    EXPECT_TRUE(setter_.calls.empty());
    // No BMP is written in either case.
    EXPECT_FALSE(fs::exists(wallpaper()));
    EXPECT_TRUE(s->window().primaryView()->surface().screen() == before);  // no note
  }
}

}  // namespace
}  // namespace lantern::app
