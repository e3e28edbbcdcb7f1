// `lanternslide-pack --inspect` beside the payload shows the current user's
// stored settings that would override the saver's defaults.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "PackRun.h"

namespace lantern::pack {
namespace {

using payload::testing::bytesOf;
using payload::testing::writeBytes;

// Each test gets its own config home under the test folder and a saver built there with Seconds=8,
// so every case inspects the same saver against a settings store the test sets up itself.
class InspectSettings : public PackToolTest {
 protected:
  void SetUp() override {
    PackToolTest::SetUp();
    // The old value is kept so TearDown can restore it, or unset the variable if it was absent;
    // otherwise later tests in the same process would read settings from this test's folder.
    const char* old = std::getenv("XDG_CONFIG_HOME");
    hadConfigHome_ = old != nullptr;
    if (old) oldConfigHome_ = old;
    ::setenv("XDG_CONFIG_HOME", (dir() / "config").c_str(), 1);
    const PackRun r = runPack({"--engine", LS_ENGINE, "-o",
                               (dir() / "Quiet Harbour.scr").string(), "--set", "Seconds=8"});
    ASSERT_EQ(r.status, 0) << r.err;
  }
  void TearDown() override {
    if (hadConfigHome_)
      ::setenv("XDG_CONFIG_HOME", oldConfigHome_.c_str(), 1);
    else
      ::unsetenv("XDG_CONFIG_HOME");
    PackToolTest::TearDown();
  }
  // Runs --inspect --json and returns only the settings object; the header check shows that stored
  // settings are reported beside the payload and never folded into its defaults.
  QJsonObject inspectSettings() {
    const PackRun r = runPack({"--inspect", (dir() / "Quiet Harbour.scr").string(), "--json"});
    EXPECT_EQ(r.status, 0) << r.err;
    const QJsonObject all = QJsonDocument::fromJson(QByteArray::fromStdString(r.out)).object();
    EXPECT_EQ(all["header"].toObject()["Seconds"], 8);  // the payload's default is unchanged
    return all["settings"].toObject();
  }

  bool hadConfigHome_ = false;
  std::string oldConfigHome_;
};

TEST_F(InspectSettings, ShowsStoredValuesErrorsAndDamage) {
  struct Case {
    const char* name;
    const char* file;  // settings.json; nullptr: none
    bool keyExists;
    QJsonObject values;
    int errors;
    bool damaged;
  };
  // Only the block under this saver's own key counts. Another saver's key leaves keyExists false.
  // Names such as Unrelated are dropped, and a nonzero Loop shows as true. A wrongly typed Mute
  // becomes one error while Seconds still shows, and truncated JSON sets damaged.
  const Case cases[] = {
      {"no settings file", nullptr, false, {}, 0, false},
      {"other saver only", R"({"\\Software\\Tarnwickel\\Other": {"Seconds": 3}})", false, {}, 0,
       false},
      {"stored values",
       R"({"\\Software\\Tarnwickel\\Quiet Harbour": {"Seconds": 25, "Stretch": 4, "Loop": 2,
           "Effect": "\u0003\u0001", "Unrelated": true}})",
       true,
       {{"Seconds", 25}, {"Stretch", 4}, {"Loop", true}, {"Effect", QJsonArray{3, 1}}},
       0,
       false},
      {"wrong type", R"({"\\Software\\Tarnwickel\\Quiet Harbour": {"Mute": "no", "Seconds": 9}})",
       true, {{"Seconds", 9}}, 1, false},
      {"damaged file", "{\"\\\\Software", false, {}, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removed on each pass so no case sees the file of the case before; the first case then runs
    // with no config folder at all.
    fs::remove_all(dir() / "config");
    if (c.file) {
      fs::create_directories(dir() / "config" / "lanternslide");
      writeBytes(dir() / "config" / "lanternslide" / "settings.json", bytesOf(c.file));
    }
    const QJsonObject s = inspectSettings();
    // The key and the file path are expected to be the same in every case, even when no file
    // exists.
    EXPECT_EQ(s["key"], "\\Software\\Tarnwickel\\Quiet Harbour");
    EXPECT_EQ(s["file"].toString().toStdString(),
              (dir() / "config" / "lanternslide" / "settings.json").string());
    EXPECT_EQ(s["keyExists"].toBool(), c.keyExists);
    EXPECT_EQ(s["values"].toObject(), c.values);
    EXPECT_EQ(s["errors"].toArray().size(), c.errors);
    EXPECT_EQ(s.contains("damaged"), c.damaged);
  }
  // Inspecting never creates or changes the store.
  EXPECT_TRUE(fs::exists(dir() / "config" / "lanternslide" / "settings.json"));
  // The last case left its truncated file, so finding it still there shows that inspecting does
  // not replace a damaged store.
  EXPECT_FALSE(fs::exists(dir() / "config" / "lanternslide" / "settings.json.lock"));
}

}  // namespace
}  // namespace lantern::pack
