#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>

#include "TestSaver.h"
#include "app/ApplicationTitle.h"
#include "app/PictureView.h"
#include "app/SurfaceView.h"
#include "app/TSSWindow.h"
#include "payload/PayloadReader.h"

namespace lantern::app {
namespace {

namespace fs = std::filesystem;

class CountingCursor final : public platform::CursorCounter {};

class WindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char arg0[] = "app_tests";
    static char* argv[] = {arg0, nullptr};
    static QApplication app(argc, argv);
  }

  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("ls_window_test_" + std::to_string(::getpid()));
    fs::create_directories(dir_ / "run");
    fs::permissions(dir_ / "run", fs::perms::owner_all);
    ::setenv("XDG_RUNTIME_DIR", (dir_ / "run").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
    engine_ = dir_ / "engine";
    std::ofstream(engine_) << std::string(1000, 'E');
    setApplicationTitle(kDefaultTitle);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string saver(const testing::TestSaverOptions& o) {
    const fs::path out = dir_ / "saver";
    testing::writeTestSaver(engine_, out, o);
    return out.string();
  }

  std::unique_ptr<TSSWindow> window(std::vector<std::string> args, std::string exe) {
    return std::make_unique<TSSWindow>(decideLaunch(args, {}), TSSWindow::Services{cursor_, exe, nullptr});
  }

  bool tempFolderEmpty() const {
    const fs::path d = dir_ / "run" / "lanternslide";
    return !fs::exists(d) || fs::is_empty(d);
  }

  fs::path dir_, engine_;
  CountingCursor cursor_;
};

TEST_F(WindowTest, SaverCoversThePrimaryScreenInTheBackgroundColour) {
  auto w = window({"/s"}, saver({.preview = true, .backColour = 0x996633, .title = ""}));
  w->formCreate();
  ASSERT_FALSE(w->endRequested());
  QScreen* screen = QGuiApplication::primaryScreen();
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->geometry(), screen->geometry());
  EXPECT_TRUE(w->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_EQ(cursor_.count(), -1);
  const Surface& s = w->primaryView()->surface();
  EXPECT_EQ(s.size(), (Size{screen->geometry().width(), screen->geometry().height()}));
  EXPECT_EQ(s.screen().pixel(0, 0), 0xFF996633u);
  EXPECT_EQ(s.screen().pixel(s.size().width - 1, s.size().height - 1), 0xFF996633u);
  EXPECT_EQ(w->secondMonitorForm(), nullptr);  // one screen

  w->requestEnd(EndReason::Signal, 0);
  EXPECT_TRUE(w->endRequested());
  EXPECT_EQ(w->exitCode(), 0);
  EXPECT_FALSE(w->isVisible());
  EXPECT_EQ(cursor_.count(), 1);  // hidden once, shown twice by the close
  w->requestEnd(EndReason::Closed, 0);  // a second end changes nothing
  EXPECT_EQ(cursor_.count(), 1);
  EXPECT_TRUE(tempFolderEmpty());
}

TEST_F(WindowTest, UnreadablePayloadShowsTheMessageAndEndsNonZero) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    bool damaged;  // false: the file does not exist at all
    bool box;
  };
  const Case cases[] = {
      {"saver, no payload", {"/s"}, true, true},
      {"configuration, no payload", {"/c"}, true, true},
      {"no arguments, no payload", {}, true, true},
      {"saver, no file", {"/s"}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setApplicationTitle(kDefaultTitle);
    const std::string exe = c.damaged ? engine_.string() : (dir_ / "missing").string();
    struct Seen {
      bool box = false;
      QString title, text;
      QMessageBox::Icon icon = QMessageBox::NoIcon;
      int cursor = 0;
    } seen;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      seen = {true, box->windowTitle(), box->text(), box->icon(), cursor_.count()};
      box->accept();
    });
    auto w = window(c.args, exe);
    w->formCreate();
    EXPECT_TRUE(w->endRequested());
    EXPECT_EQ(w->exitCode(), 1);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(seen.box, c.box);
    if (c.box) {
      EXPECT_EQ(seen.title, "Screen Saver");
      EXPECT_EQ(seen.text.toStdString(),
                "The screen saver can not run because of one of the following reasons:\n\n"
                "* The file is corrupted\n* Your computer is out of resources\n* Windows error");
      EXPECT_EQ(seen.icon, QMessageBox::Critical);
      EXPECT_GE(seen.cursor, 0);  // the cursor is visible over the message
    }
    QCoreApplication::processEvents();
  }
}

TEST_F(WindowTest, ConfigurationIsADialogAroundThePanelArea) {
  auto w = window({"/c:1234"}, saver({.preview = true, .backColour = 0, .title = "My Saver"}));
  w->formCreate();
  ASSERT_FALSE(w->endRequested());
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->size(), QSize(505, 381));
  EXPECT_TRUE(w->windowFlags() & Qt::Dialog);
  EXPECT_TRUE(w->configurationPanel()->isVisible());
  EXPECT_EQ(w->configurationPanel()->geometry(), QRect(0, 0, 505, 381));
  EXPECT_EQ(w->windowTitle(), "My Saver");
  EXPECT_EQ(applicationTitle(), "My Saver");
  EXPECT_EQ(cursor_.count(), 0);  // the cursor is never hidden here

  w->close();  // the window's close box ends the program normally
  EXPECT_TRUE(w->endRequested());
  EXPECT_EQ(w->exitCode(), 0);
}

TEST_F(WindowTest, UnparentedPreviewShowsThePreviewBitmap) {
  struct Case { bool preview; };
  for (Case c : {Case{true}, Case{false}}) {
    SCOPED_TRACE(c.preview ? "with preview" : "without preview");
    auto w = window({"/p"}, saver({.preview = c.preview, .backColour = 0, .title = ""}));
    w->formCreate();
    ASSERT_FALSE(w->endRequested());
    EXPECT_EQ(w->size(), QSize(152, 112));
    EXPECT_TRUE(w->previewView()->isVisible());
    EXPECT_EQ(w->previewView()->geometry(), QRect(0, 0, 152, 112));
    const QImage& picture = w->previewView()->picture();
    if (c.preview) {
      ASSERT_EQ(picture.size(), QSize(152, 112));
      const QPoint centres[4] = {{38, 28}, {113, 28}, {38, 83}, {113, 83}};
      for (int q = 0; q < 4; ++q)
        EXPECT_EQ(picture.pixel(centres[q]) & 0xFFFFFFu, testing::kPreviewQuarters[q]) << q;
    } else {
      EXPECT_TRUE(picture.isNull());  // drawn black
    }
    EXPECT_TRUE(tempFolderEmpty());  // SSIMG.BMP removed after loading
    EXPECT_EQ(w->payload(), nullptr);  // nothing else is read in a preview
    w->requestEnd(EndReason::Signal, 0);
    EXPECT_EQ(w->exitCode(), 0);
  }
}

TEST_F(WindowTest, HostWindowsNeedX11) {
  // The tests run on the offscreen platform: a host window cannot be used.
  for (std::vector<std::string> args : {std::vector<std::string>{"--window-id", "0x400001"},
                                        std::vector<std::string>{"/p", "0x400001"}}) {
    auto w = window(args, saver({}));
    w->formCreate();
    EXPECT_TRUE(w->endRequested()) << args[0];
    EXPECT_EQ(w->exitCode(), 1) << args[0];
  }
}

}  // namespace
}  // namespace lantern::app
