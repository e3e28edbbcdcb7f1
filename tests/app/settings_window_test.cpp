// The program in Configuration mode reads a saver's defaults and the user's
// stored values, and writes all fourteen values when its window closes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QTimer>

#include "SaverHome.h"
#include "TestApplication.h"
#include "TestSaver.h"
#include "app/ApplicationTitle.h"
#include "app/SaverSession.h"
#include "app/TSSWindow.h"
#include "payload/TempDir.h"
#include "settings/SettingsRead.h"

namespace lantern::app {
namespace {

namespace fs = std::filesystem;

// A plain counter; these tests never read it.
class QuietCursor final : public platform::CursorCounter {};

class SettingsWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testing::ensureApplication<QApplication>(); }

  void SetUp() override {
    // The application title is shared by the whole process, and configuration sets it to the
    // saver's title, so each test starts from the default.
    setApplicationTitle(kDefaultTitle);
  }
  // Each call writes to the same path and replaces the previous saver; preview false leaves out
  // the preview bitmap.
  std::string saver(const std::string& title) {
    const fs::path out = home_.path() / "saver";
    testing::TestSaverOptions options;
    options.preview = false;
    options.title = title;
    testing::writeTestSaver(home_.engine(), out, options);
    return out.string();
  }
  std::unique_ptr<SaverSession> window(std::vector<std::string> args, const std::string& exe) {
    // Services gets nullptr in place of the open callback.
    return std::make_unique<SaverSession>(decideLaunch(args, {}), SaverSession::Services{cursor_, exe, nullptr});
  }
  fs::path settingsFile() const { return home_.path() / "config" / "lanternslide" / "settings.json"; }
  void storeSettings(const std::string& json) {
    fs::create_directories(settingsFile().parent_path());
    // Writes the text exactly as given, so damaged or wrongly typed files can be planted.
    std::ofstream(settingsFile()) << json;
  }
  std::string fileText(const fs::path& p) const {
    // A missing file reads as an empty string, so a "before" snapshot also works when no settings
    // file exists yet.
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The values the file holds for the saver of this title.
  QJsonObject storedSaver(const QString& title) const {
    // Empty or damaged text gives a null document; each lookup then yields an empty object, whose
    // size is 0.
    return QJsonDocument::fromJson(QByteArray::fromStdString(fileText(settingsFile())))
        .object()["savers"]
        .toObject()[title]
        .toObject();
  }
  // Accepts the next message box and remembers its text.
  void acceptNextBox(QString& text) {
    // A zero-time timer runs at the next turn of the event loop, and that can be inside a modal
    // box's own loop; with no modal box at that moment it does nothing and text stays unchanged,
    // so text must outlive the timer.
    QTimer::singleShot(0, [&text] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        text = box->text();
        box->accept();
      }
    });
  }

  testing::SaverHome home_{"ls-settings-window"};
  QuietCursor cursor_;
};

TEST_F(SettingsWindowTest, ConfigurationReadsStoredValuesAndWritesAllFourteenOnClose) {
  // Stored under the saver's key for the title Harbour; Stretch 4 is expected to show in the panel
  // as ResizeBig with Center.
  storeSettings(R"({"\\Software\\Tarnwickel\\Harbour": {"Seconds": 42, "Stretch": 4,
                   "Effect": "\u0003\u0001\u00c8", "ExitESC": 1}})");
  auto w = window({"/c"}, saver("Harbour"));
  w->start();
  ASSERT_FALSE(w->endRequested());
  // Stored values over the payload's defaults, in the working settings too.
  ASSERT_NE(w->settings(), nullptr);
  EXPECT_EQ(w->settings()->settings.Seconds, 42);
  EXPECT_EQ(w->settings()->settings.EffectSpeed, 5);
  const settings::PanelModel& panel = w->settings()->panel;
  EXPECT_EQ(panel.seconds, 42);
  EXPECT_EQ(panel.size, settings::SizeRadio::ResizeBig);
  EXPECT_EQ(panel.position, settings::PositionRadio::Center);
  EXPECT_TRUE(panel.positionEnabled);
  EXPECT_TRUE(panel.effects[0] && panel.effects[2]);
  EXPECT_EQ(panel.title, "Harbour");

  // Closing the window is what ends the run and triggers the write.
  w->window().close();
  ASSERT_TRUE(w->endRequested());
  const QJsonObject k = storedSaver("Harbour");
  // Values not in the stored file come from the payload's defaults, and all fourteen are written.
  const QJsonObject want{{"Seconds", 42},       {"Stretch", 4},          {"DisplayOrder", 0},
                         {"DesktopStart", 0},   {"Loop", 0},             {"Mute", 0},
                         {"ShuffleMelody", 0},  {"Effect", QJsonArray{1, 3}},
                         {"EffectSpeed", 5},    {"PlayOneRandom", 0},    {"ExitMouseMove", 1},
                         {"ExitMouseButton", 1}, {"ExitKeyboard", 1},    {"ExitESC", 1}};
  EXPECT_EQ(k, want);
}

TEST_F(SettingsWindowTest, OnlyASuccessfulConfigurationWrites) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* stored;  // settings.json before the run
    bool saverFile;      // false: a bare engine, whose read fails
    bool writes;
  };
  const Case cases[] = {
      {"fresh user, configuration", {"/c"}, nullptr, true, true},
      {"preview reads and writes nothing", {"/p"}, nullptr, true, false},
      {"bare engine", {"/c"}, nullptr, false, false},
      {"wrong type fails the read",
       {"/c"},
       R"({"\\Software\\Tarnwickel\\Harbour": {"Seconds": "ten"}})",
       true,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the config each round so one case never sees an earlier case's write.
    fs::remove_all(home_.path() / "config");
    if (c.stored) storeSettings(c.stored);
    const std::string before = fileText(settingsFile());
    QString boxText;
    acceptNextBox(boxText);
    // The bare engine file has no saver payload, so its read fails.
    auto w = window(c.args, c.saverFile ? saver("Harbour") : (home_.engine()).string());
    w->start();
    // Closes only a session still running; a preview or a failed read may have ended it already.
    if (!w->endRequested()) w->window().close();
    w.reset();
    // Lets any pending zero-time timer from acceptNextBox and any deferred work run before the
    // file is compared.
    QCoreApplication::processEvents();
    if (c.writes) {
      EXPECT_EQ(storedSaver("Harbour").size(), 14);
    } else {
      // Unchanged, which includes still absent when nothing was stored.
      EXPECT_EQ(fileText(settingsFile()), before);
    }
  }
}

TEST_F(SettingsWindowTest, DamagedFileIsNamedOnceAndKeptWhenSaving) {
  storeSettings("{ not json");
  QString boxText;
  acceptNextBox(boxText);
  auto w = window({"/c"}, saver("Harbour"));
  w->start();
  ASSERT_FALSE(w->endRequested());
  // The message box must name the damaged file's full path.
  EXPECT_TRUE(boxText.contains(QString::fromStdString(settingsFile().string()))) << boxText.toStdString();
  EXPECT_EQ(w->settings()->settings.Seconds, 5);  // the payload's default
  w->window().close();
  EXPECT_EQ(storedSaver("Harbour").size(), 14);
  int kept = 0;
  // Before the save, the damaged file is kept under a name starting with settings.json.corrupt-;
  // exactly one such copy must exist, with the original text.
  for (const auto& e : fs::directory_iterator(settingsFile().parent_path()))
    if (e.path().filename().string().starts_with("settings.json.corrupt-")) {
      ++kept;
      EXPECT_EQ(fileText(e.path()), "{ not json");
    }
  EXPECT_EQ(kept, 1);
}

}  // namespace
}  // namespace lantern::app
