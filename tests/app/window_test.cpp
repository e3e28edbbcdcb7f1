/*
 * Drives SaverSession through its launch modes on Qt's offscreen platform: full-screen saver,
 * configuration dialog, unparented preview, host-window arguments, and damaged or missing
 * payloads. The fixture writes a test saver into a SaverHome and builds sessions whose open
 * callback records each address in opened_; the cursor count is checked alongside. Tests read the
 * window, its surfaces, the trace file, message boxes and the temporary folder. Trace tests set
 * LANTERNSLIDE_TRACE and call resetTraceTarget before and after the session starts, so the target
 * follows the variable. inputEventOf, which maps Qt events to InputKind and InputKey, is tested on
 * its own.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWindow>

#include "BoxAnswer.h"
#include "PictureFixtures.h"
#include "SaverHome.h"
#include "TestApplication.h"
#include "TestSaver.h"
#include "app/ApplicationTitle.h"
#include "app/DeactivateScrSaver.h"
#include "app/PictureView.h"
#include "app/SurfaceView.h"
#include "app/SaverSession.h"
#include "app/panel/CfgBox.h"
#include "app/TSSWindow.h"
#include "core/Trace.h"
#include "payload/PayloadReader.h"
#include "payload/TempDir.h"
#include "settings/JsonSettingsStore.h"
#include "settings/SettingsKey.h"

// Under LeakSanitizer: fontconfig keeps a few bytes of its caches for the
// life of the process (the message box and the panel load fonts).
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace lantern::app {
namespace {

namespace fs = std::filesystem;

// count() reads 0 when the cursor was never hidden and -1 after one hide, as the tests check.
class CountingCursor final : public platform::CursorCounter {};

class WindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::ensureApplication<QApplication>(); }

  void SetUp() override {
    setApplicationTitle(kDefaultTitle);
  }
  // Writes to the same path on every call, replacing the previous saver.
  std::string saver(const testing::TestSaverOptions& o) {
    const fs::path out = home_.path() / "saver";
    testing::writeTestSaver(home_.engine(), out, o);
    return out.string();
  }

  // Changes chosen fields of default options in a lambda, as in with([](auto& o) { o.title = "X";
  // }).
  template <typename F>
  static testing::TestSaverOptions with(F change) {
    testing::TestSaverOptions o;
    change(o);
    return o;
  }

  std::unique_ptr<SaverSession> window(std::vector<std::string> args, std::string exe) {
    return std::make_unique<SaverSession>(
        decideLaunch(args, {}),
        SaverSession::Services{cursor_, exe, [this](const std::string& a) { opened_.push_back(a); }});
  }

  // An absent folder counts as empty.
  bool tempFolderEmpty() const {
    const fs::path d = payload::GetTempDir();
    return !fs::exists(d) || fs::is_empty(d);
  }

  testing::SaverHome home_{"ls-window"};
  CountingCursor cursor_;
  std::vector<std::string> opened_;  // addresses the program opened
};

TEST_F(WindowTest, SaverCoversThePrimaryScreenInTheBackgroundColour) {
  auto w = window({"/s"}, saver(with([](auto& o) { o.backColour = 0x996633; })));
  w->start();
  ASSERT_FALSE(w->endRequested());
  QScreen* screen = QGuiApplication::primaryScreen();
  EXPECT_TRUE(w->window().isVisible());
  EXPECT_EQ(w->window().geometry(), screen->geometry());
  EXPECT_TRUE(w->window().windowFlags() & Qt::FramelessWindowHint);
  EXPECT_TRUE(w->window().windowFlags() & Qt::WindowStaysOnTopHint);
  // One hide with no show yet.
  EXPECT_EQ(cursor_.count(), -1);
  const Surface& s = w->window().primaryView()->surface();
  // The surface matches the screen's geometry in pixels.
  EXPECT_EQ(s.size(), (Size{screen->geometry().width(), screen->geometry().height()}));
  // Opposite corners both hold the background, so the whole surface is painted in it, with a full
  // top byte added to 0x996633.
  EXPECT_EQ(s.screen().pixel(0, 0), 0xFF996633u);
  EXPECT_EQ(s.screen().pixel(s.size().width - 1, s.size().height - 1), 0xFF996633u);
  EXPECT_EQ(w->window().secondMonitorForm(), nullptr);  // one screen

  // A signal is a normal end, so the exit code is 0.
  w->requestEnd(EndReason::Signal, 0);
  EXPECT_TRUE(w->endRequested());
  EXPECT_EQ(w->exitCode(), 0);
  EXPECT_FALSE(w->window().isVisible());
  EXPECT_EQ(cursor_.count(), 1);  // hidden once, shown twice by the close
  w->requestEnd(EndReason::Closed, 0);  // a second end changes nothing
  EXPECT_EQ(cursor_.count(), 1);
  // Ending the session clears whatever it extracted.
  EXPECT_TRUE(tempFolderEmpty());
}

TEST_F(WindowTest, UnreadablePayloadShowsTheMessageAndEndsNonZero) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    bool damaged;  // false: the file does not exist at all
    bool box;
  };
  // damaged uses the engine file, which has no payload; the missing-file case is expected to end
  // with no box.
  const Case cases[] = {
      {"saver, no payload", {"/s"}, true, true},
      {"configuration, no payload", {"/c"}, true, true},
      {"no arguments, no payload", {}, true, true},
      {"saver, no file", {"/s"}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setApplicationTitle(kDefaultTitle);
    // The bare engine stands for a damaged saver, and a path that was never created stands for a
    // missing one.
    const std::string exe = c.damaged ? home_.engine().string() : (home_.path() / "missing").string();
    struct Seen {
      bool box = false;
      QString title, text;
      QMessageBox::Icon icon = QMessageBox::NoIcon;
      int cursor = 0;
    } seen;
    // The timer fires inside the box's modal loop, so the cursor count is read while the message
    // is up.
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      seen = {true, box->windowTitle(), box->text(), box->icon(), cursor_.count()};
      box->accept();
    });
    auto w = window(c.args, exe);
    w->start();
    EXPECT_TRUE(w->endRequested());
    // Every case ends with exit code 1, box or not.
    EXPECT_EQ(w->exitCode(), 1);
    EXPECT_FALSE(w->window().isVisible());
    EXPECT_EQ(seen.box, c.box);
    if (c.box) {
      EXPECT_EQ(seen.title, "Screen Saver");
      EXPECT_EQ(seen.text.toStdString(),
                "The screen saver can not run because of one of the following reasons:\n\n"
                "* The file is corrupted\n* Your computer is out of resources\n* Windows error");
      EXPECT_EQ(seen.icon, QMessageBox::Critical);
      EXPECT_GE(seen.cursor, 0);  // the cursor is visible over the message
    }
    // Runs the timer now when no box appeared, so it cannot fire into the next case.
    QCoreApplication::processEvents();
  }
}

// The saver's start-up reads in stages with the settings and the background
// between them; the trace shows the order, a background picture's lines (it
// decodes on a worker) in their place.
TEST_F(WindowTest, SaverStartTracesEachStageInOrder) {
  struct Case {
    const char* name;
    std::string picture;  // the background picture, a PNG
    std::vector<std::string> background;  // the lines of its stage
  };
  // Only the background stage differs between the cases; a picture adds its decode lines.
  const Case cases[] = {
      {"no picture", "", {"Reading background", "Success"}},
      {"picture",
       testing::plainPngBytes({40, 30}, 0xFF808020),
       {"Reading background", "Loading from compressed stream", "Stretch mode = 2", "Success"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The title shows up in the trace as ExtraData.Title=Traced.
    payload::SaverContent content = testing::testSaverContent(with([](auto& o) { o.title = "Traced"; }));
    if (!c.picture.empty()) {
      content.header.BackPictureExt = ".png";
      // Mode 2 is expected back in the trace as "Stretch mode = 2".
      content.header.BackPictureMode = 2;
      content.backPicture.bytes.assign(c.picture.begin(), c.picture.end());
    }
    const fs::path exe = home_.path() / "saver";
    payload::writeSaver(home_.engine(), content, exe);
    const fs::path trace = home_.path() / "trace.log";
    fs::remove(trace);
    ::setenv("LANTERNSLIDE_TRACE", trace.c_str(), 1);
    // Makes the trace target follow the variable that was just set.
    resetTraceTarget();
    auto w = window({"/s"}, exe.string());
    w->start();
    ::unsetenv("LANTERNSLIDE_TRACE");
    // Resets again after unsetting, so later sessions do not write to this file.
    resetTraceTarget();
    ASSERT_FALSE(w->endRequested());
    std::vector<std::string> lines;
    std::ifstream in(trace);
    for (std::string l; std::getline(in, l);)
      lines.push_back(l.starts_with("Loading from compressed stream") ? "Loading from compressed stream" : l);
    // The data start line is expected at four places in want, each time with the payload's start
    // offset.
    const std::string P = "Data start at " + std::to_string(w->payload()->layout.payloadStart());
    std::vector<std::string> want = {
        P, "Checking mark", "Success", "Loading Extradata", "ExtraData.Title=Traced", "ExtraData.F1link=",
        "ExtraData.Exitlink=", "ExtraData.Bannerlink=", "ExtraData.Readme=", "ExtraData.Effect=",
        "Length(Effect)=0", "Success", P, "Reading registry data", "Success",
        "Changing controls to defualt values", "Success", "Reading images", P, "Success"};
    want.insert(want.end(), c.background.begin(), c.background.end());
    want.insert(want.end(), {"Reading music", "Success"});
    // Further lines may follow; only the first want.size() lines are compared.
    ASSERT_GE(lines.size(), want.size());
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + std::ptrdiff_t(want.size())), want);
    w->requestEnd(EndReason::Signal, 0);
  }
}

// A large background picture decodes on the worker while the window shows
// its colour: the start-up serves events meanwhile, and an end (here a
// signal's) stops the decode and the start at once, leaving nothing behind.
TEST_F(WindowTest, AnEndWhileTheBackgroundPictureDecodesEndsTheStart) {
  // An 8000 by 8000 picture, so the decode lasts long enough for the zero-time timer to fire
  // first.
  payload::SaverContent content = testing::testSaverContent(with([](auto& o) { o.backColour = 0x336699; }));
  content.header.BackPictureExt = ".png";
  const std::string picture = testing::plainPngBytes({8000, 8000}, 0xFF00FF00);
  content.backPicture.bytes.assign(picture.begin(), picture.end());
  const fs::path exe = home_.path() / "saver";
  payload::writeSaver(home_.engine(), content, exe);
  const fs::path trace = home_.path() / "trace.log";
  ::setenv("LANTERNSLIDE_TRACE", trace.c_str(), 1);
  resetTraceTarget();
  auto w = window({"/s"}, exe.string());
  bool shown = false;
  Pixel showing = 0;
  // start serves events while it waits, so this timer runs inside start, sees the window already
  // up in its colour and ends the session.
  QTimer::singleShot(0, [&] {
    shown = w->window().isVisible();
    showing = w->window().primaryView()->surface().screen().pixel(0, 0);
    w->requestEnd(EndReason::Signal, 0);
  });
  w->start();
  ::unsetenv("LANTERNSLIDE_TRACE");
  resetTraceTarget();
  EXPECT_TRUE(w->endRequested());
  EXPECT_EQ(w->exitCode(), 0);
  EXPECT_TRUE(shown);
  // The background colour is on screen while the picture decodes.
  EXPECT_EQ(showing, 0xFF336699u);
  EXPECT_FALSE(w->window().isVisible());
  EXPECT_EQ(w->payload(), nullptr);  // the read never finished
  EXPECT_TRUE(tempFolderEmpty());
  std::ifstream in(trace);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The decode had begun, and the next check shows it never reached its stretch line.
  EXPECT_NE(text.find("Reading background\nLoading from"), std::string::npos) << text;
  EXPECT_EQ(text.find("Stretch mode"), std::string::npos) << "the decode ran to its end";
}

// A background picture that cannot be had fails the read like any damaged
// payload, and leaves no file behind.
TEST_F(WindowTest, UnusableBackgroundPictureFailsTheStart) {
  struct Case {
    const char* name;
    std::string ext;
    std::string bytes;
  };
  // Damaged bytes, an extension of "..", and an extension containing a slash.
  const Case cases[] = {
      {"damaged picture", ".png", "not a picture"},
      {"extension that is no file name", "..", "not a picture"},
      {"extension with a path", "/x", "not a picture"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    payload::SaverContent content = testing::testSaverContent({});
    content.header.BackPictureExt = c.ext;
    content.backPicture.bytes.assign(c.bytes.begin(), c.bytes.end());
    const fs::path exe = home_.path() / "saver";
    payload::writeSaver(home_.engine(), content, exe);
    // Answers any box the start-up shows and counts it; exactly one is expected.
    const testing::BoxAnswer boxes;
    auto w = window({"/s"}, exe.string());
    w->start();
    EXPECT_EQ(boxes.seen(), 1);
    EXPECT_FALSE(w->window().isVisible());
    EXPECT_TRUE(w->endRequested());
    EXPECT_EQ(w->exitCode(), 1);
    EXPECT_TRUE(tempFolderEmpty());
    // The slash in the extension must not lead to a file beside the saver.
    EXPECT_FALSE(fs::exists(home_.path() / "x"));
    QCoreApplication::processEvents();
  }
}

TEST_F(WindowTest, ConfigurationIsADialogAroundThePanelArea) {
  // The colon form with a number still selects configuration.
  auto w = window({"/c:1234"}, saver(with([](auto& o) { o.title = "My Saver"; })));
  w->start();
  ASSERT_FALSE(w->endRequested());
  EXPECT_TRUE(w->window().isVisible());
  EXPECT_EQ(w->window().size(), QSize(505, 297));  // no banner
  EXPECT_TRUE(w->window().windowFlags() & Qt::Dialog);
  EXPECT_TRUE(w->window().configurationPanel()->isVisible());
  // The panel fills the whole dialog.
  EXPECT_EQ(w->window().configurationPanel()->geometry(), QRect(0, 0, 505, 297));
  ASSERT_NE(w->configurationPanel(), nullptr);
  EXPECT_TRUE(w->configurationPanel()->isVisible());
  EXPECT_EQ(w->window().windowTitle(), "My Saver");
  // Configuration also sets the process-wide application title.
  EXPECT_EQ(applicationTitle(), "My Saver");
  EXPECT_EQ(cursor_.count(), 0);  // the cursor is never hidden here

  w->window().close();  // the window's close box ends the program normally
  EXPECT_TRUE(w->endRequested());
  EXPECT_EQ(w->exitCode(), 0);
}

TEST_F(WindowTest, UnparentedPreviewShowsThePreviewBitmap) {
  struct Case { bool preview; };
  // Runs once with the preview bitmap in the saver and once without it.
  for (Case c : {Case{true}, Case{false}}) {
    SCOPED_TRACE(c.preview ? "with preview" : "without preview");
    auto w = window({"/p"}, saver(with([&](auto& o) { o.preview = c.preview; })));
    w->start();
    ASSERT_FALSE(w->endRequested());
    // The unparented preview always has this size, whatever the picture.
    EXPECT_EQ(w->window().size(), QSize(152, 112));
    EXPECT_TRUE(w->window().previewView()->isVisible());
    EXPECT_EQ(w->window().previewView()->geometry(), QRect(0, 0, 152, 112));
    const QImage& picture = w->window().previewView()->picture();
    if (c.preview) {
      ASSERT_EQ(picture.size(), QSize(152, 112));
      // One point inside each quarter of 152 by 112, near its centre: 38 is 152/4 and 28 is 112/4.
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

// Both the option form and the /p form with a window id must fail here with exit code 1.
TEST_F(WindowTest, HostWindowsNeedX11) {
  // The tests run on the offscreen platform: a host window cannot be used.
  for (std::vector<std::string> args : {std::vector<std::string>{"--window-id", "0x400001"},
                                        std::vector<std::string>{"/p", "0x400001"}}) {
    auto w = window(args, saver({}));
    w->start();
    EXPECT_TRUE(w->endRequested()) << args[0];
    EXPECT_EQ(w->exitCode(), 1) << args[0];
  }
}

TEST_F(WindowTest, QtEventsMapToInputKinds) {
  // The events are never delivered; inputEventOf gets only a receiver and an event, and the
  // receiver's type decides whether the event counts.
  QWindow window;
  QWidget widget;
  const QPointF at(7, 9), global(107, 209);
  QMouseEvent move(QEvent::MouseMove, at, global, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QMouseEvent left(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QMouseEvent middle(QEvent::MouseButtonPress, at, global, Qt::MiddleButton, Qt::MiddleButton, Qt::NoModifier);
  QMouseEvent back(QEvent::MouseButtonPress, at, global, Qt::BackButton, Qt::BackButton, Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
  QKeyEvent f2Up(QEvent::KeyRelease, Qt::Key_F2, Qt::NoModifier);
  QKeyEvent altX(QEvent::KeyPress, Qt::Key_X, Qt::AltModifier);
  QKeyEvent altXUp(QEvent::KeyRelease, Qt::Key_X, Qt::AltModifier);
  QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
  QEvent activate(QEvent::ApplicationActivate), deactivate(QEvent::ApplicationDeactivate);
  QEvent windowActivate(QEvent::WindowActivate), paint(QEvent::UpdateRequest);

  struct Case {
    const char* name;
    const QObject* receiver;
    const QEvent* event;
    std::optional<InputKind> kind;
    InputKey key;
  };
  // Application activation arrives at the application object, not at a window.
  const QObject* app = QCoreApplication::instance();
  const Case cases[] = {
      {"move", &window, &move, InputKind::MouseMove, InputKey::None},
      {"left", &window, &left, InputKind::MouseButtonDown, InputKey::None},
      {"middle", &window, &middle, InputKind::MouseButtonDown, InputKey::None},
      {"back button", &window, &back, InputKind::Other, InputKey::None},
      {"release", &window, &release, std::nullopt, InputKey::None},
      {"esc", &window, &esc, InputKind::KeyDown, InputKey::Escape},
      {"f1", &window, &f1, InputKind::KeyDown, InputKey::F1},
      {"f2 up", &window, &f2Up, InputKind::KeyUp, InputKey::F2},
      {"alt x", &window, &altX, InputKind::SysKeyDown, InputKey::Other},
      {"alt x up", &window, &altXUp, InputKind::SysKeyUp, InputKey::Other},
      {"space", &window, &space, InputKind::KeyDown, InputKey::Other},
      {"app activate", app, &activate, InputKind::Activate, InputKey::None},
      {"app deactivate", app, &deactivate, InputKind::Deactivate, InputKey::None},
      // Second deliveries (to the widget inside the window) and activation
      // between our own windows are not looked at.
      {"space to widget", &widget, &space, std::nullopt, InputKey::None},
      {"move to widget", &widget, &move, std::nullopt, InputKey::None},
      {"window activate", &widget, &windowActivate, std::nullopt, InputKey::None},
      {"paint", &window, &paint, std::nullopt, InputKey::None},
  };
  for (const Case& c : cases) {
    const auto in = inputEventOf(c.receiver, c.event);
    // No kind means the event is ignored, so presence is compared before the fields.
    ASSERT_EQ(in.has_value(), c.kind.has_value()) << c.name;
    if (!in) continue;
    EXPECT_EQ(in->kind, *c.kind) << c.name;
    EXPECT_EQ(in->key, c.key) << c.name;
  }
  // eventPos comes from the local position and cursorPos from the global one.
  const auto m = inputEventOf(&window, &move);
  EXPECT_EQ(m->eventPos, (Point{7, 9}));
  EXPECT_EQ(m->cursorPos, (Point{107, 209}));
}

TEST_F(WindowTest, InputEndsTheShowAndOpensTheExitAddress) {
  struct Case {
    const char* name;
    std::string f1Link;
    int key;              // pressed after a 3-pixel mouse move; 0: a left click instead
    bool ends;
    std::vector<std::string> opened;
  };
  const Case cases[] = {
      {"F2 keeps the show", "http://f1.example/", Qt::Key_F2, false, {}},
      {"F1 opens the F1 address", "http://f1.example/", Qt::Key_F1, true, {"http://f1.example/"}},
      {"F1 without F1 address", "", Qt::Key_F1, true, {"http://exit.example/"}},
      {"click", "http://f1.example/", 0, true, {"http://exit.example/"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared so each case compares only the addresses it caused.
    opened_.clear();
    auto w = window({"/s"}, saver(with([&](auto& o) {
                      o.exitLink = "http://exit.example/";
                      o.f1Link = c.f1Link;
                    })));
    w->start();
    ASSERT_FALSE(w->endRequested());
    QWindow* handle = w->window().windowHandle();
    // A 3-pixel move from the start position is checked not to end the show before the key or
    // click.
    const QPointF p = QPointF(w->window().startCursorPos().x + 3, w->window().startCursorPos().y + 3);
    QMouseEvent jitter(QEvent::MouseMove, p, p, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &jitter);
    EXPECT_FALSE(w->endRequested());
    if (c.key) {
      QKeyEvent key(QEvent::KeyPress, c.key, Qt::NoModifier);
      QCoreApplication::sendEvent(handle, &key);
    } else {
      QMouseEvent click(QEvent::MouseButtonPress, p, p, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
      QCoreApplication::sendEvent(handle, &click);
    }
    // The same press decides both whether the show ends and which address opens.
    EXPECT_EQ(w->endRequested(), c.ends);
    EXPECT_EQ(opened_, c.opened);
    // A signal ends without opening anything.
    w->requestEnd(EndReason::Signal, 0);
    EXPECT_EQ(opened_, c.opened);
  }
}

TEST_F(WindowTest, SettingsAreReadAtStartAndWrittenWhenThePanelCloses) {
  // The store in the config folder the sessions write to.
  settings::JsonSettingsStore store(home_.path() / "config" / "lanternslide");
  const fs::path file = store.filePath();

  // A signal ends the panel without writing; closing it writes.
  for (EndReason reason : {EndReason::Signal, EndReason::Closed}) {
    // The signal round runs first, so the file is still absent when it is checked.
    auto w = window({"/c"}, saver(with([](auto& o) { o.title = "Panel"; })));
    w->start();
    ASSERT_FALSE(w->endRequested());
    w->requestEnd(reason, 0);
    // Only the Closed end writes the settings file.
    EXPECT_EQ(fs::exists(file), reason == EndReason::Closed);
  }
  // Seconds 5 is the payload's default, written because nothing was stored.
  const auto written = store.readKey(settings::settingsKeyFor("Panel"));
  ASSERT_TRUE(written.has_value());
  EXPECT_EQ(written->at("Seconds"), settings::StoreValue(std::int32_t(5)));

  // A stored value overrides the payload's default in the saver: with the
  // keyboard exit off, a key press no longer ends the show; a click does.
  ASSERT_TRUE(store.writeKey(settings::settingsKeyFor("Stored"), {{"ExitKeyboard", std::int32_t(0)}}).ok);
  auto w = window({"/s"}, saver(with([](auto& o) { o.title = "Stored"; })));
  w->start();
  ASSERT_FALSE(w->endRequested());
  // Space is an ordinary key, which the stored ExitKeyboard value of 0 turns off as an exit.
  QKeyEvent key(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
  QCoreApplication::sendEvent(w->window().windowHandle(), &key);
  EXPECT_FALSE(w->endRequested());
  // A click at the start position with no move, so only the button can end the show.
  const QPointF p(w->window().startCursorPos().x, w->window().startCursorPos().y);
  QMouseEvent click(QEvent::MouseButtonPress, p, p, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(w->window().windowHandle(), &click);
  EXPECT_TRUE(w->endRequested());
}

}  // namespace
}  // namespace lantern::app
