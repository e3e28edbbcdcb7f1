// A saver written by a small Python script from the byte layout alone must
// read back exactly as written: through the reader (with its trace) and
// through `lanternslide-pack --inspect`.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "Inspect.h"
#include "PackRun.h"
#include "payload/EntrySource.h"
#include "payload/Extract.h"
#include "payload/PayloadReader.h"
#include "payload/TempDir.h"

namespace lantern::pack {
namespace {

class IndependentWriter : public PackToolTest {
 protected:
  // Runs the Python writer with two paths, the saver to write and a JSON file describing what it
  // wrote. Every test compares against that JSON, so a failing script or an empty object stops the
  // test here.
  void SetUp() override {
    PackToolTest::SetUp();
    saver_ = dir() / "independent.scr";
    const fs::path expectedPath = dir() / "expected.json";
    const std::string cmd = "python3 '" + std::string(LS_WRITE_SAVER_PY) + "' '" + saver_.string() + "' '" +
                            expectedPath.string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    QFile f(QString::fromStdString(expectedPath.string()));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    expected_ = QJsonDocument::fromJson(f.readAll()).object();
    ASSERT_FALSE(expected_.isEmpty());
  }

  // Colours as --inspect shows them: 0x00BBGGRR becomes "#RRGGBB".
  static QJsonObject colorsAsText(QJsonObject o) {
    for (const char* key : {"BackColor1", "BackColor2", "CaptionColor", "CaptionBackColor"}) {
      if (!o.contains(key)) continue;
      // Takes the low three bytes as red, green and blue in that order; e.g. 0x00332211 becomes
      // "#112233".
      const auto bgr = std::uint32_t(o[key].toInteger());
      o[key] = QString::asprintf("#%02X%02X%02X", bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
    }
    return o;
  }
  // Directory entries without the test-only "hex" of their bytes.
  static QJsonArray withoutBytes(const QJsonArray& a) {
    QJsonArray out;
    for (const QJsonValue& v : a) {
      QJsonObject o = colorsAsText(v.toObject());
      // Colours are converted and the hex field dropped, since the reader and --inspect report
      // neither.
      o.remove("hex");
      out.append(o);
    }
    return out;
  }

  // The effect selection is shown once, as numbers under "effects".
  QJsonObject shownStrings() const {
    QJsonObject strings = expected_["strings"].toObject();
    // Effect is left out because --inspect shows the selection as numbers under "effects".
    strings.remove("Effect");
    return strings;
  }

  fs::path saver_;
  QJsonObject expected_;
};

TEST_F(IndependentWriter, ReaderReportsWhatWasWrittenWithTheTraceLines) {
  ::setenv("XDG_RUNTIME_DIR", dir().c_str(), 1);
  payload::removeTempDir();
  const payload::Payload p = payload::readPayload(saver_, payload::ReadMode::Saver);
  ::unsetenv("XDG_RUNTIME_DIR");

  QJsonObject got = inspectPayload(p, Reserved::Shown);
  QJsonObject header = colorsAsText(expected_["header"].toObject());
  header["ExeFileSize"] = expected_["length"];  // the reader puts the file length here
  EXPECT_EQ(got["header"].toObject(), header);
  EXPECT_EQ(got["payloadStart"], expected_["payloadStart"]);
  EXPECT_EQ(got["sections"], expected_["sections"]);
  EXPECT_EQ(got["strings"], shownStrings());
  EXPECT_EQ(got["items"].toArray(), withoutBytes(expected_["items"].toArray()));
  EXPECT_EQ(got["masks"].toArray(), withoutBytes(expected_["masks"].toArray()));
  EXPECT_EQ(got["melodies"].toArray(), withoutBytes(expected_["melodies"].toArray()));

  std::vector<std::string> trace;
  for (const QJsonValue& v : expected_["trace"].toArray()) trace.push_back(v.toString().toLatin1().toStdString());
  // The reader's trace lines must equal the script's list line for line, in order; the JSON
  // strings are turned into Latin-1 bytes to match.
  EXPECT_EQ(takeTrace(), trace);

  // Every entry's bytes, from its own position, plain or inflated.
  const auto check = [&](const payload::EntrySource& s, const QJsonValue& hex, const std::string& what) {
    SCOPED_TRACE(what);
    const fs::path out = dir() / "entry";
    ASSERT_TRUE(payload::ExtractToFile(saver_, out, s).ok);
    EXPECT_EQ(QByteArray::fromStdString(readText(out)).toHex(), hex.toString().toLatin1());
  };
  const QJsonArray items = expected_["items"].toArray();
  for (std::size_t i = 0; i < p.items.size(); ++i)
    check(payload::sourceOf(p, p.items[i]), items[qsizetype(i)].toObject()["hex"], "item " + std::to_string(i));
  const QJsonArray masks = expected_["masks"].toArray();
  for (std::size_t i = 0; i < p.masks.size(); ++i)
    check(payload::sourceOf(p, p.masks[i]), masks[qsizetype(i)].toObject()["hex"], "mask " + std::to_string(i));
  const QJsonArray melodies = expected_["melodies"].toArray();
  for (std::size_t i = 0; i < p.melodies.size(); ++i)
    check(payload::sourceOf(p, p.melodies[i]), melodies[qsizetype(i)].toObject()["hex"],
          "melody " + std::to_string(i));
  // The background picture is extracted through its own source and checked the same way.
  check(payload::backgroundPictureSource(p), expected_["background"].toObject()["hex"], "background");
  // Item 0 and melody 0 share a Start value but not a place in the file.
  EXPECT_EQ(p.items[0].Start, p.melodies[0].Start);
}

TEST_F(IndependentWriter, InspectPrintsWhatWasWritten) {
  const PackRun r = runPack({"--inspect", saver_.string(), "--json", "--raw"});
  ASSERT_EQ(r.status, 0) << r.err;
  const QJsonObject got = QJsonDocument::fromJson(QByteArray::fromStdString(r.out)).object();
  // Unlike the reader test, ExeFileSize stays as written here; the file length is compared on its
  // own under "length".
  EXPECT_EQ(got["header"], colorsAsText(expected_["header"].toObject()));

  EXPECT_EQ(got["length"], expected_["length"]);
  EXPECT_EQ(got["payloadStart"], expected_["payloadStart"]);
  EXPECT_EQ(got["sections"], expected_["sections"]);
  EXPECT_EQ(got["strings"], shownStrings());
  EXPECT_EQ(got["effects"], expected_["effects"]);
  EXPECT_EQ(got["items"].toArray(), withoutBytes(expected_["items"].toArray()));
  EXPECT_EQ(got["masks"].toArray(), withoutBytes(expected_["masks"].toArray()));
  EXPECT_EQ(got["melodies"].toArray(), withoutBytes(expected_["melodies"].toArray()));
}

}  // namespace
}  // namespace lantern::pack
