/*
 * Checks what a saver session does when its first item is a video the media player cannot open.
 * The fixture builds a saver with a clip, a red picture and two melodies, and points
 * XDG_RUNTIME_DIR and XDG_CONFIG_HOME into a temporary tree named after this process. start
 * creates the session with the fake player injected and calls formCreate. The test then reads the
 * show's state, the panel's visibility and the files left in the runtime folder. SetUp has to run
 * before start, because start and tempFiles both use the paths it sets.
 */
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
#include "TestApplication.h"
#include "TestSaver.h"
#include "app/SaverSession.h"
#include "app/SurfaceView.h"

namespace lantern::app {
namespace {

namespace fs = std::filesystem;
using testing::FakeMediaPlayer;

// Adds nothing to CursorCounter; each fixture gets its own counter object to hand to the session.
class CountingCursor final : public platform::CursorCounter {};

// Copies each char as one byte with no terminator, so "a clip" becomes 6 bytes.
std::vector<std::uint8_t> bytesOf(const std::string& s) { return {s.begin(), s.end()}; }

// Encodes a solid red 40 by 30 image as PNG in memory, so the picture item holds bytes Qt can
// decode.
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

  void SetUp() override {
    // The process id in the folder name keeps test processes that run at the same time apart.
    dir_ = fs::temp_directory_path() / ("ls_saver_media_test_" + std::to_string(::getpid()));
    fs::create_directories(dir_ / "run");
    // owner_all leaves only the owner's read, write and search bits, which the XDG base directory
    // rules require of a runtime folder.
    fs::permissions(dir_ / "run", fs::perms::owner_all);
    ::setenv("XDG_RUNTIME_DIR", (dir_ / "run").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
    // writeSaver in start takes this 1000-byte file as its first argument.
    std::ofstream(dir_ / "engine") << std::string(1000, 'E');
  }
  // Removes the whole tree, runtime and config folders included, so no test sees another's files.
  void TearDown() override { fs::remove_all(dir_); }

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
    // With items set to 1, only the clip goes into the saver.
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
    payload::writeSaver(dir_ / "engine", content, dir_ / "saver");
    // The empty callback discards any address the session asks to open; the fake player is set
    // after the brace list.
    SaverSession::Services services{cursor_, (dir_ / "saver").string(), [](const std::string&) {}};
    services.mediaPlayer = &player_;
    // "/s" selects saver mode; formCreate is called here, not start.
    auto session = std::make_unique<SaverSession>(decideLaunch({"/s"}, {}), services);
    session->formCreate();
    return session;
  }

  // Lists file names only, sorted so the comparison with an expected vector does not depend on
  // directory order.
  std::vector<std::string> tempFiles() const {
    std::vector<std::string> names;
    for (const auto& f : fs::recursive_directory_iterator(dir_ / "run"))
      if (f.is_regular_file()) names.push_back(f.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // Spins the event loop in 10 ms slices for up to 10 s, then checks done once more so a condition
  // met during the last slice still counts.
  static bool waitFor(const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 10'000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
  }

  // Delivers a plain A press straight to the window's native handle.
  static void key(SaverSession& s) {
    QKeyEvent e(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    QCoreApplication::sendEvent(s.window().windowHandle(), &e);
  }

  fs::path dir_;
  CountingCursor cursor_;
  FakeMediaPlayer player_;
};

TEST_F(SaverMediaSessionTest, AVideoThatCannotBeOpenedLeavesTheShowRunning) {
  // Set before start so the clip's open fails as the show begins.
  player_.failOpen = true;
  auto s = start(true);
  EXPECT_FALSE(s->show()->state().videoPlaying);
  EXPECT_FALSE(s->window().panelDisplay()->isVisible());
  // The timer runs on: the picture comes next.
  player_.failOpen = false;
  // Index 1 is the red picture, so the failed clip did not stop the sequence.
  EXPECT_EQ(s->show()->state().nextItem, 1);
  // The failed clip leaves no extracted file behind in the runtime folder.
  EXPECT_EQ(tempFiles(), std::vector<std::string>{});
}

}  // namespace
}  // namespace lantern::app
