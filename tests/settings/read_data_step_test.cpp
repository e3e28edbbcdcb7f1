// The settings step between the payload reader's stages: a saver file on
// disk, the stored settings in a JSON store, the trace the read leaves.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <fstream>
#include <vector>

#include "core/Trace.h"
#include "payload/PayloadError.h"
#include "payload/PayloadReader.h"
#include "settings/JsonSettingsStore.h"
#include "settings/SettingsRead.h"

namespace lantern::settings {
namespace {

class ReadDataStep : public testing::Test {
 protected:
  // Members are initialised in declaration order, so tmp must stay above the paths built from
  // tmp.path(); the folder is deleted along with the fixture.
  QTemporaryDir tmp;
  std::string saver = (tmp.path() + "/saver").toStdString();
  std::string trace = (tmp.path() + "/trace.txt").toStdString();
  std::filesystem::path storeFolder = std::filesystem::path(tmp.path().toStdString()) / "cfg";

  void SetUp() override {
    // The trace target is reset after the variable changes, and again in TearDown, so each test's
    // trace lands in its own temporary file.
    setenv("LANTERNSLIDE_TRACE", trace.c_str(), 1);
    resetTraceTarget();
    // An engine stand-in, then a payload of extra data only.
    payload::TSCVarSizeInfo extra;
    extra[payload::ExtraString::Title] = "Sea Shore";
    extra[payload::ExtraString::Effect] = "\x01\x02";
    const std::string strings = payload::serialise(extra);
    payload::PayloadHeader h;
    h.Seconds = 9;
    h.EffectSpeed = 4;
    h.ExitESC = true;
    h.ExtraDataSize = static_cast<std::int32_t>(strings.size());
    // The file holds the engine bytes, the extra data, the header, then the mark. With these sizes
    // the read reports data starting at 6, the length of "ENGINE".
    h.PayloadSize = static_cast<std::int32_t>(strings.size() + payload::kTrailerSize);
    const auto header = payload::serialise(h);
    std::ofstream out(saver, std::ios::binary);
    out << "ENGINE" << strings;
    out.write(reinterpret_cast<const char*>(header.data()), header.size());
    out << payload::PayloadMark::kText;
  }
  void TearDown() override {
    unsetenv("LANTERNSLIDE_TRACE");
    resetTraceTarget();
  }

  std::vector<std::string> traceLines() const {
    std::ifstream in(trace);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }
  // Overwrites settings.json with any bytes, valid JSON or not; a failed ASSERT only returns from
  // this helper, not from the test.
  void storeFile(const QByteArray& json) const {
    QDir().mkpath(QString::fromStdString(storeFolder.string()));
    QFile f(QString::fromStdString((storeFolder / "settings.json").string()));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(json);
  }
  // The configuration read: header, extra data, then the settings.
  payload::Payload read(SettingsReadOutcome& outcome) {
    // The steps run trailer, then extra data, then settings, which is the order of the trace lines
    // the first test expects.
    JsonSettingsStore store(storeFolder);
    payload::PayloadReader reader(saver, payload::ReadMode::Configuration);
    reader.readTrailer();
    reader.readExtraData();
    outcome = readSettings(store, reader.payload().header, reader.payload().extra,
                           payload::ReadMode::Configuration);
    return reader.take();
  }
};

// With 3 lines and n of 7, min gives 3 and the whole list comes back.
std::vector<std::string> tail(const std::vector<std::string>& lines, std::size_t n) {
  return {lines.end() - static_cast<std::ptrdiff_t>(std::min(n, lines.size())), lines.end()};
}

TEST_F(ReadDataStep, StoredValuesBecomeTheWorkingSettingsAndTheTraceNamesEachStep) {
  storeFile(R"({"\\Software\\Tarnwickel\\Sea Shore": {"Seconds": 25, "Effect": "\u0074"}})");
  SettingsReadOutcome outcome;
  const payload::Payload p = read(outcome);
  EXPECT_EQ(outcome.settings.Seconds, 25);
  EXPECT_EQ(outcome.settings.EffectSpeed, 4);
  EXPECT_EQ(outcome.settings.EffectSelection, "\x74");
  EXPECT_EQ(p.header.Seconds, 9) << "the payload stays as stored";
  EXPECT_EQ(outcome.panel.seconds, 25);
  EXPECT_TRUE(outcome.panel.effects[115]);
  const std::vector<std::string> want = {
      "Length(Effect)=2", "Success", "Data start at 6", "Reading registry data", "Success",
      "Changing controls to defualt values", "Success"};
  // Only the last seven lines are compared; "Length(Effect)=2" is the two-byte effect text from
  // SetUp.
  EXPECT_EQ(tail(traceLines(), want.size()), want);
}

TEST_F(ReadDataStep, WrongTypeFailsTheRead) {
  storeFile(R"({"\\Software\\Tarnwickel\\Sea Shore": {"Seconds": 25, "Loop": "yes"}})");
  SettingsReadOutcome outcome;
  try {
    (void)read(outcome);
    ADD_FAILURE() << "read succeeded";
  } catch (const WrongValueType& e) {
    EXPECT_NE(std::string(e.what()).find("\"Loop\""), std::string::npos) << e.what();
  }
  // The trace ends at the step's start line, with no "Success" after it.
  EXPECT_EQ(traceLines().back(), "Reading registry data");
}

TEST_F(ReadDataStep, DamagedStoreFileMeansDefaults) {
  // Truncated JSON does not throw: the values fall back to the payload header and damage is set.
  storeFile("{\"\\\\Software\\\\Tarnwickel\\\\Sea Shore\": {\"Seconds\": 25");
  SettingsReadOutcome outcome;
  (void)read(outcome);
  EXPECT_EQ(outcome.settings.Seconds, 9);
  ASSERT_TRUE(outcome.damage);
  EXPECT_EQ(outcome.panel.seconds, 9);
}

}  // namespace
}  // namespace lantern::settings
