// lanternslide-pack --inspect --verify on damaged savers: each row damages
// one entry (or the payload) of a saver with one entry of every kind and
// states the tool's verdict, the lines it prints and its exit status.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <functional>

#include "PackRun.h"
#include "SampleSaver.h"
#include "payload/EntrySource.h"
#include "payload/PayloadReader.h"
#include "payload/TempDir.h"

namespace lantern::pack {
namespace {

using payload::testing::Bytes;
using payload::testing::readBytes;
using payload::testing::writeBytes;

// Fixture that points the tool's runtime and configuration folders into the test's own directory.
// Each run then leaves its temporary folders where noTemporaryFiles looks for them.
class VerifyTool : public PackToolTest {
 protected:
  void SetUp() override {
    PackToolTest::SetUp();
    ::setenv("XDG_RUNTIME_DIR", dir().c_str(), 1);  // the tool's temporary folders go here
    ::setenv("XDG_CONFIG_HOME", (dir() / "config").c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("XDG_RUNTIME_DIR");
    ::unsetenv("XDG_CONFIG_HOME");
    // The variables are process-wide, so they are unset here; otherwise later tests would inherit
    // paths into this test's directory.
    PackToolTest::TearDown();
  }

  // Spoils the header of a compressed entry's zlib stream.
  static void damageStream(const fs::path& saver, const payload::EntrySource& s) {
    Bytes b = readBytes(saver);
    // Sets the two bytes at the entry's stored position to 0xFF. That position is taken as the
    // start of the zlib stream, and a header of 0xFF 0xFF names no valid compression method, so
    // inflating fails at once.
    b[std::size_t(s.position)] = b[std::size_t(s.position) + 1] = 0xFF;
    writeBytes(saver, b);
  }
  // Reads the built saver in Inspect mode to get the entry directory, from which the stream
  // positions of entries are found after writing.
  static payload::Payload inspected(const fs::path& saver) {
    return payload::readPayload(saver, payload::ReadMode::Inspect);
  }

  // Nothing of the tool's temporary folders is left.
  bool noTemporaryFiles() {
    // The tool's temporary folders live under XDG_RUNTIME_DIR/lanternslide. A folder that is
    // absent or empty both count as clean.
    const fs::path base = dir() / "lanternslide";
    return !fs::exists(base) || fs::is_empty(base);
  }
};

// Each case builds the sample saver, with one edit to its content before writing or to its bytes
// after. It then runs --inspect --verify and checks the status and the verify lines in order.
TEST_F(VerifyTool, DamagedSaversAndTheirVerdicts) {
  using Content = payload::SaverContent;
  struct Case {
    const char* name;
    std::function<void(Content&)> content;                   // before writing
    std::function<void(VerifyTool&, const fs::path&)> file;  // after writing
    // 0 when the saver still starts, even with entries skipped; 1 when it does not start.
    int status;
    std::vector<std::string> lines;  // expected at the start of the output's verify lines
  };
  // A real 8x8 PNG, for cases that need readable picture bytes so that only one other field is at
  // fault.
  const auto png = [] { return testing::encodedPicture(testing::samplePicture(8, 8, 0x102030), "PNG"); };
  const Case cases[] = {
      {"intact", {}, {}, 0, {"verdict: the saver starts; 10 entries checked, none skipped"}},
      {"a picture item that is no picture",
       [](Content& c) { c.items[1].data.bytes = testing::sampleBytesOf("not a jpeg"); },
       {},
       0,
       {"items/1: skipped: not a readable picture", "verdict: the saver starts; 10 entries checked, 1 skipped"}},
      {"a picture's stream damaged",
       {},
       [](VerifyTool&, const fs::path& s) { damageStream(s, payload::sourceOf(inspected(s), inspected(s).items[0])); },
       0,
       {"items/0: skipped: cannot be extracted"}},
      {"an extension that is no file name",
       [](Content& c) { c.items[2].entry.Ext = ".."; },
       {},
       0,
       {"items/2: skipped: the stored extension \"..\" is not a file extension"}},
      {"an extension no decoder takes",
       [](Content& c) { c.items[2].entry.Ext = ".wmf"; },
       {},
       0,
       {"items/2: skipped: not a readable picture (no picture loader for '.wmf')"}},
      {"a Flash item without a movie header",
       [](Content& c) { c.items[3].data.bytes = testing::sampleBytesOf("FWS"); },
       {},
       0,
       {"items/3: skipped: not a Flash movie (movie file is too short)"}},
      {"a video of no known format",
       [](Content& c) { c.items[4].data.bytes = testing::sampleBytesOf("video?"); },
       {},
       0,
       {"items/4: skipped: not a video of a format the player takes"}},
      {"a mask that is no picture",
       [](Content& c) { c.masks[0].data.bytes = testing::sampleBytesOf("mask"); },
       {},
       0,
       {"masks/0: skipped (its items are drawn without a mask): not a readable picture"}},
      {"a melody that is no music",
       [](Content& c) { c.melodies[1].data.bytes = testing::sampleBytesOf("la la"); },
       {},
       0,
       {"melodies/1: skipped: not music of a format the player takes"}},
      {"a preview that is no bitmap",
       [](Content& c) { c.preview.bytes = testing::sampleBytesOf("BMno"); },
       {},
       0,
       {"preview: not shown (the host's preview stays empty): not a readable bitmap"}},
      {"a background that is no picture",
       [](Content& c) { c.backPicture.bytes = testing::sampleBytesOf("paper"); },
       {},
       1,
       {"background: the saver does not start: the background picture is unusable",
        "verdict: the saver does not start"}},
      {"a background extension that is no file name",
       [&](Content& c) {
         // The bytes decode as a PNG, so the failure comes from the ".." extension alone, as the
         // expected line's suffix shows.
         c.backPicture.bytes = png();
         c.header.BackPictureExt = "..";
       },
       {},
       1,
       {"background: the saver does not start: the background picture is unusable: no picture loader for '..'"}},
      {"a background stream damaged",
       {},
       [](VerifyTool&, const fs::path& s) { damageStream(s, payload::backgroundPictureSource(inspected(s))); },
       1,
       {"background: the saver does not start: the background picture is unusable: unreadable picture header"}},
      {"an item count past the directory",
       {},
       [](VerifyTool& t, const fs::path& s) { t.patchHeader(s, [](payload::PayloadHeader& h) { h.ItemCount = 9; }); },
       1,
       {"payload: the saver does not start: "}},
      {"the mark gone",
       {},
       [](VerifyTool&, const fs::path& s) {
         Bytes b = readBytes(s);
         // Flips every bit of the file's last byte, the payload's closing mark, so the payload no
         // longer reads and only the "payload:" line is expected.
         b.back() ^= 0xFF;
         writeBytes(s, b);
       },
       1,
       {"payload: the saver does not start: "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh sample per case, so one case's edits never leak into the next.
    payload::SaverContent content = testing::sampleSaverContent();
    if (c.content) c.content(content);
    const fs::path saver = build(content);
    if (c.file) c.file(*this, saver);
    const PackRun r = runPack({"--inspect", saver.string(), "--verify"});
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    // The verify lines: after "verify" when the payload reads, else all of it.
    const auto at = r.out.find("\nverify\n");
    // 8 is the length of "\nverify\n". Without that header (an unreadable payload) the whole
    // output is searched.
    const std::string verify = at == std::string::npos ? r.out : r.out.substr(at + 8);
    std::size_t from = 0;
    // Expected lines must appear in the listed order. `from` moves past each match, so "verdict"
    // is looked for only after the finding before it. A missing line leaves `from` unchanged so
    // later lines are still checked.
    for (const std::string& line : c.lines) {
      const auto found = verify.find(line, from);
      EXPECT_NE(found, std::string::npos) << "no \"" << line << "\" in:\n" << verify;
      if (found != std::string::npos) from = found + line.size();
    }
    // Savers that still start also print their contents listing with the sample's five items.
    if (c.status == 0) {
      EXPECT_NE(r.out.find("contents  5 items"), std::string::npos) << r.out;
    }
    // Checked after every case, so a run that fails still must remove its temporary folders.
    EXPECT_TRUE(noTemporaryFiles());
  }
}

TEST_F(VerifyTool, JsonCarriesTheVerdictAndFindings) {
  payload::SaverContent content = testing::sampleSaverContent();
  content.items[0].data.bytes = testing::sampleBytesOf("no png");
  // Same verdict as JSON: one unreadable picture item is skipped, yet the saver starts with status
  // 0.
  const PackRun r = runPack({"--inspect", build(content).string(), "--verify", "--json"});
  ASSERT_EQ(r.status, 0) << r.err;
  const QJsonObject verify = QJsonDocument::fromJson(QByteArray::fromStdString(r.out)).object()["verify"].toObject();
  EXPECT_TRUE(verify["starts"].toBool());
  // Ten entries are checked and exactly one finding, for items/0, is reported.
  EXPECT_EQ(verify["entriesChecked"].toInt(), 10);
  const QJsonArray findings = verify["findings"].toArray();
  ASSERT_EQ(findings.size(), 1);
  EXPECT_EQ(findings[0].toObject()["entry"].toString(), "items/0");

  // A payload that cannot be read at all: the verdict alone, status 1.
  const fs::path bare = dir() / "bare";
  // 400 bytes of 'x', which no payload reader can take.
  writeBytes(bare, Bytes(400, 'x'));
  const PackRun refused = runPack({"--inspect", bare.string(), "--verify", "--json"});
  EXPECT_EQ(refused.status, 1);
  const QJsonObject refusedVerify =
      QJsonDocument::fromJson(QByteArray::fromStdString(refused.out)).object()["verify"].toObject();
  // Even when nothing reads, the object carries "starts", set to false.
  EXPECT_TRUE(refusedVerify.contains("starts"));
  EXPECT_FALSE(refusedVerify["starts"].toBool());
  // --verify without --inspect exits with 2, apart from the verdict statuses 0 and 1.
  EXPECT_EQ(runPack({"--verify"}).status, 2);
}

}  // namespace
}  // namespace lantern::pack
