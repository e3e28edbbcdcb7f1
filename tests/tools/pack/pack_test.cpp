// lanternslide-pack as its users run it: every header default and item field
// from the command line or a manifest, compression per entry, the preview,
// --extract, and clear failures for bad input.
#include <gtest/gtest.h>

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "PackRun.h"

namespace lantern::pack {
namespace {

using payload::testing::Bytes;
using payload::testing::bytesOf;
using payload::testing::readBytes;
using payload::testing::writeBytes;

class PackTool : public PackToolTest {
 protected:
  void SetUp() override {
    PackToolTest::SetUp();
    engine_ = dir() / "engine.bin";
    writeBytes(engine_, bytesOf("engine stand-in"));
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(QColor(200, 10, 10));
    ASSERT_TRUE(picture.save(QString::fromStdString((dir() / "red.png").string())));
    ASSERT_TRUE(picture.save(QString::fromStdString((dir() / "red.bmp").string())));
    writeBytes(dir() / "clip.avi", Bytes(3000, 7));
    writeBytes(dir() / "song.mid", bytesOf("MThd song"));
    writeBytes(dir() / "empty.txt", {});
  }

  QJsonObject inspect(const fs::path& saver) {
    const PackRun r = runPack({"--inspect", saver.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    return QJsonDocument::fromJson(QByteArray::fromStdString(r.out)).object();
  }
  std::string path(const char* name) const { return (dir() / name).string(); }

  fs::path engine_;
};

// One option per header default and per item field, and where it shows up.
struct FieldCase {
  std::vector<std::string> args;
  const char* section;  // "header", "strings" or "items/N"
  const char* key;
  QJsonValue expected;
};

const std::vector<FieldCase>& fieldCases() {
  static const std::vector<FieldCase> rows = {
      {{"--set", "Seconds=12"}, "header", "Seconds", 12},
      {{"--set", "DisplayOrder=2"}, "header", "DisplayOrder", 2},
      {{"--set", "Stretch=3"}, "header", "Stretch", 3},
      {{"--set", "EffectSpeed=10"}, "header", "EffectSpeed", 10},
      {{"--set", "BackColor1=#102030"}, "header", "BackColor1", 0x00302010},
      {{"--set", "BackColor2=0x00ABCDEF"}, "header", "BackColor2", 0x00ABCDEF},
      {{"--set", "BackStyle=8"}, "header", "BackStyle", 8},
      {{"--set", "BackPictureMode=2"}, "header", "BackPictureMode", 2},
      {{"--set", "RandomBackColors=yes"}, "header", "RandomBackColors", true},
      {{"--set", "RandomBackStyle=1"}, "header", "RandomBackStyle", true},
      {{"--set", "BackPerItem=true"}, "header", "BackPerItem", true},
      {{"--set", "Loop=no"}, "header", "Loop", false},
      {{"--set", "Mute=1"}, "header", "Mute", true},
      {{"--set", "ShuffleMelody=1"}, "header", "ShuffleMelody", true},
      {{"--set", "DesktopStart=1"}, "header", "DesktopStart", true},
      {{"--set", "IntroItem=1"}, "header", "IntroItem", true},
      {{"--set", "PlayOneRandom=1"}, "header", "PlayOneRandom", true},
      {{"--set", "ExitMouseMove=0"}, "header", "ExitMouseMove", false},
      {{"--set", "ExitMouseButton=0"}, "header", "ExitMouseButton", false},
      {{"--set", "ExitKeyboard=0"}, "header", "ExitKeyboard", false},
      {{"--set", "ExitESC=0"}, "header", "ExitESC", false},
      {{"--set", "HideGeneralTab=1"}, "header", "HideGeneralTab", true},
      {{"--set", "HidePositionTab=1"}, "header", "HidePositionTab", true},
      {{"--set", "HideEffectsTab=1"}, "header", "HideEffectsTab", true},
      {{"--set", "HideSoundTab=1"}, "header", "HideSoundTab", true},
      {{"--set", "HideBehaviorTab=1"}, "header", "HideBehaviorTab", true},
      {{"--set", "Reserved148=-4"}, "header", "Reserved148", -4},
      {{"--string", "Title=Night Sky"}, "strings", "Title", "Night Sky"},
      {{"--string", "AboutText=About it"}, "strings", "AboutText", "About it"},
      {{"--string", "Website=https://example.org/"}, "strings", "Website", "https://example.org/"},
      {{"--string", "F1link=https://example.org/f1"}, "strings", "F1link", "https://example.org/f1"},
      {{"--string", "Exitlink=https://example.org/x"}, "strings", "Exitlink", "https://example.org/x"},
      {{"--string", "Bannerlink=https://example.org/b"}, "strings", "Bannerlink", "https://example.org/b"},
      {{"--string", "Readme=read"}, "strings", "Readme", "read"},
      {{"--string", "13=thirteen"}, "strings", "13", "thirteen"},
      {{"--item-set", "Caption=Hello there"}, "items/0", "Caption", "Hello there"},
      {{"--item-set", "CaptionFont=DejaVu Serif"}, "items/0", "CaptionFont", "DejaVu Serif"},
      {{"--item-set", "CaptionStyle=6"}, "items/0", "CaptionStyle", 6},
      {{"--item-set", "CaptionSize=31"}, "items/0", "CaptionSize", 31},
      {{"--item-set", "CaptionColor=#00FF00"}, "items/0", "CaptionColor", 0x0000FF00},
      {{"--item-set", "CaptionBackColor=#0000FF"}, "items/0", "CaptionBackColor", 0x00FF0000},
      {{"--item-set", "CaptionPosition=5"}, "items/0", "CaptionPosition", 5},
      {{"--item-set", "CaptionMargin=25"}, "items/0", "CaptionMargin", 25},
      {{"--item-set", "CaptionTransparent=1"}, "items/0", "CaptionTransparent", 1},
      {{"--item-set", "CaptionMultiLine=1"}, "items/0", "CaptionMultiLine", 1},
      {{"--item-set", "CaptionShadow=1"}, "items/0", "CaptionShadow", 1},
      {{"--item-set", "Duration=-2"}, "items/0", "Duration", -2},
      {{"--item-set", "SizeMode=4"}, "items/0", "SizeMode", 4},
      {{"--item-set", "MaskIndex=0"}, "items/0", "MaskIndex", 0},
      {{"--item-set", "Filter=2"}, "items/0", "Filter", 2},
      {{"--item-set", "Ext=.PNG"}, "items/0", "Ext", ".PNG"},
  };
  return rows;
}

QJsonValue lookUp(const QJsonObject& inspected, const std::string& section, const char* key) {
  if (section.rfind("items/", 0) == 0)
    return inspected["items"].toArray()[std::stoi(section.substr(6))].toObject()[key];
  return inspected[QString::fromStdString(section)].toObject()[key];
}

TEST_F(PackTool, EveryFieldFromTheCommandLineAndFromAManifest) {
  std::vector<std::string> args = {"--engine", engine_.string(), "-o", path("cli.scr"),
                                   "--mask", path("red.bmp"), "--item", path("red.png")};
  QJsonObject manifest{{"engine", engine_.string().c_str()}, {"output", "manifest.scr"}};
  QJsonObject header, strings, item{{"file", "red.png"}};
  for (const FieldCase& row : fieldCases()) {
    args.insert(args.end(), row.args.begin(), row.args.end());
    const std::string& nv = row.args[1];
    const QString name = QString::fromStdString(nv.substr(0, nv.find('=')));
    const QString value = QString::fromStdString(nv.substr(nv.find('=') + 1));
    const std::string section = row.section;
    (section == "header" ? header : section == "strings" ? strings : item)[name] = value;
  }
  manifest["header"] = header;
  manifest["strings"] = strings;
  manifest["items"] = QJsonArray{item};
  manifest["masks"] = QJsonArray{"red.bmp"};
  writeBytes(dir() / "manifest.json", bytesOf(QJsonDocument(manifest).toJson().toStdString()));

  const PackRun cli = runPack(args);
  ASSERT_EQ(cli.status, 0) << cli.err;
  const PackRun fromManifest = runPack({"--manifest", path("manifest.json")});
  ASSERT_EQ(fromManifest.status, 0) << fromManifest.err;
  for (const char* saver : {"cli.scr", "manifest.scr"}) {
    SCOPED_TRACE(saver);
    const QJsonObject got = inspect(dir() / saver);
    for (const FieldCase& row : fieldCases()) {
      SCOPED_TRACE(row.args[1]);
      EXPECT_EQ(lookUp(got, row.section, row.key), row.expected);
    }
  }
  // The engine comes first, unchanged.
  const Bytes saver = readBytes(dir() / "cli.scr");
  EXPECT_TRUE(std::equal(saver.begin(), saver.begin() + 15, bytesOf("engine stand-in").begin()));
}

TEST_F(PackTool, DefaultsTitleEffectsAndDerivedFields) {
  const PackRun r = runPack({"--engine", engine_.string(), "-o", path("Quiet Harbour.scr"), "--item", path("clip.avi"),
                             "--item", path("red.png"), "--mask", path("red.png"), "--background", path("red.bmp"),
                             "--music", path("song.mid")});
  ASSERT_EQ(r.status, 0) << r.err;
  const QJsonObject got = inspect(dir() / "Quiet Harbour.scr");
  EXPECT_EQ(got["strings"].toObject()["Title"], "Quiet Harbour");
  EXPECT_EQ(got["effects"].toArray().size(), 116);
  EXPECT_EQ(got["header"].toObject()["BackPictureExt"], ".bmp");
  EXPECT_EQ(got["masks"].toArray()[0].toObject()["Kind"], 1);
  EXPECT_EQ(got["items"].toArray()[0].toObject()["Ext"], ".avi");
  EXPECT_EQ(got["items"].toArray()[0].toObject()["SizeMode"], -1);
  EXPECT_EQ(got["items"].toArray()[0].toObject()["MaskIndex"], -1);
  EXPECT_EQ(got["melodies"].toArray()[0].toObject()["Ext"], ".mid");
  EXPECT_EQ(got["header"].toObject()["ExeFileSize"], 0);
}

TEST_F(PackTool, CompressionIsChosenPerEntry) {
  struct Row {
    const char* file;
    const char* compress;  // nullptr: auto
    bool compressed;
  };
  const std::vector<Row> rows = {
      {"red.bmp", nullptr, true},   {"red.png", nullptr, false}, {"clip.avi", nullptr, false},
      {"clip.avi", "yes", true},    {"red.bmp", "no", false},    {"empty.txt", "no", true},  // empty: never plain
  };
  std::vector<std::string> args = {"--engine", engine_.string(), "-o", path("c.scr")};
  for (const Row& row : rows) {
    args.insert(args.end(), {"--item", path(row.file)});
    if (row.compress) args.insert(args.end(), {"--item-set", std::string("compress=") + row.compress});
  }
  args.insert(args.end(), {"--preview", path("red.bmp")});
  const PackRun r = runPack(args);
  ASSERT_EQ(r.status, 0) << r.err;
  const QJsonArray items = inspect(dir() / "c.scr")["items"].toArray();
  const Bytes saver = readBytes(dir() / "c.scr");
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(std::string(rows[i].file) + " " + (rows[i].compress ? rows[i].compress : "auto"));
    const QJsonObject e = items[qsizetype(i)].toObject();
    EXPECT_EQ(e["StoredSize"].toInt() > 0, rows[i].compressed);
    EXPECT_EQ(e["RawSize"].toInteger(), qint64(fs::file_size(dir() / rows[i].file)));
    if (rows[i].compressed) {
      const auto at = std::size_t(e["position"].toInteger());
      EXPECT_EQ(saver[at], 0x78);
      EXPECT_EQ(saver[at + 1], 0x9C);
    }
  }
}

TEST_F(PackTool, PreviewIsMadeFromTheFirstPictureUnlessGiven) {
  ASSERT_EQ(runPack({"--engine", engine_.string(), "-o", path("made.scr"), "--item", path("clip.avi"), "--item",
                     path("red.png")})
                .status,
            0);
  ASSERT_EQ(runPack({"--extract", path("made.scr"), "--to", path("made"), "--entry", "preview"}).status, 0);
  const Bytes bmp = readBytes(dir() / "made/preview.bmp");
  ASSERT_EQ(bmp.size(), 54u + 152 * 112 * 4);
  const auto u16 = [&](std::size_t o) { return bmp[o] | (bmp[o + 1] << 8); };
  EXPECT_EQ(u16(18), 152);
  EXPECT_EQ(u16(22), 112);
  EXPECT_EQ(u16(28), 32);
  // The 2:1 picture fills the middle rows in red; the top and bottom bands stay black.
  const auto pixel = [&](int x, int yFromTop) {
    const std::size_t o = 54 + (std::size_t(111 - yFromTop) * 152 + std::size_t(x)) * 4;
    return std::array<int, 3>{bmp[o + 2], bmp[o + 1], bmp[o]};
  };
  EXPECT_EQ(pixel(76, 56), (std::array<int, 3>{200, 10, 10}));
  EXPECT_EQ(pixel(76, 2), (std::array<int, 3>{0, 0, 0}));

  ASSERT_EQ(runPack({"--engine", engine_.string(), "-o", path("given.scr"), "--item", path("red.png"), "--preview",
                     path("song.mid")})
                .status,
            0);
  ASSERT_EQ(runPack({"--extract", path("given.scr"), "--to", path("given"), "--entry", "preview"}).status, 0);
  EXPECT_EQ(readBytes(dir() / "given/preview.bmp"), readBytes(dir() / "song.mid"));
}

TEST_F(PackTool, ExtractWritesEveryEntryBackByteForByte) {
  ASSERT_EQ(runPack({"--engine", engine_.string(), "-o", path("x.scr"), "--item", path("red.bmp"), "--item",
                     path("clip.avi"), "--mask", path("red.png"), "--music", path("song.mid"), "--background",
                     path("red.png")})
                .status,
            0);
  const PackRun r = runPack({"--extract", path("x.scr"), "--to", path("out")});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::pair<const char*, const char*>> rows = {
      {"out/item-0.bmp", "red.bmp"}, {"out/item-1.avi", "clip.avi"}, {"out/mask-0.png", "red.png"},
      {"out/melody-0.mid", "song.mid"}, {"out/background.png", "red.png"}};
  for (const auto& [out, in] : rows) {
    SCOPED_TRACE(out);
    EXPECT_EQ(readBytes(dir() / out), readBytes(dir() / in));
  }
  EXPECT_NE(runPack({"--extract", path("x.scr"), "--to", path("out"), "--entry", "items/2"}).status, 0);
}

TEST_F(PackTool, EngineBesideTheToolIsTheDefault) {
  const fs::path tools = dir() / "bin";
  fs::create_directories(tools);
  fs::copy_file(LS_PACK_TOOL, tools / "lanternslide-pack");
  const std::string tool = (tools / "lanternslide-pack").string();
  EXPECT_EQ(runPack({"-o", path("none.scr"), "--item", path("red.png")}, tool).status, 2);
  fs::copy_file(engine_, tools / "lanternslide");
  ASSERT_EQ(runPack({"-o", path("beside.scr"), "--item", path("red.png")}, tool).status, 0);
  const Bytes saver = readBytes(dir() / "beside.scr");
  EXPECT_TRUE(std::equal(saver.begin(), saver.begin() + 15, bytesOf("engine stand-in").begin()));
}

TEST_F(PackTool, BadInputFailsClearlyAndWritesNothing) {
  writeBytes(dir() / "broken.json", bytesOf("{\"items\": [ "));
  writeBytes(dir() / "typo.json", bytesOf("{\"itmes\": []}"));
  writeBytes(dir() / "bare.bin", Bytes(300, 0x90));
  struct Row {
    const char* name;
    std::vector<std::string> args;
    const char* message;  // part of the error text
  };
  const std::string e = engine_.string();
  const std::string out = path("bad.scr");
  const std::vector<Row> rows = {
      {"unknown option", {"--engine", e, "-o", out, "--colour", "x"}, "unknown option --colour"},
      {"missing value", {"--engine", e, "-o", out, "--item"}, "--item needs a value"},
      {"no output", {"--engine", e, "--item", path("red.png")}, "no output"},
      {"missing item file", {"--engine", e, "-o", out, "--item", path("nope.png")}, "nope.png"},
      {"missing engine", {"--engine", path("nope"), "-o", out}, "engine"},
      {"not a number", {"--engine", e, "-o", out, "--set", "Seconds=many"}, "Seconds"},
      {"speed outside 1..10", {"--engine", e, "-o", out, "--set", "EffectSpeed=0"}, "EffectSpeed"},
      {"computed field", {"--engine", e, "-o", out, "--set", "ItemCount=3"}, "computed"},
      {"unknown field", {"--engine", e, "-o", out, "--set", "Colour=1"}, "unknown field Colour"},
      {"bad colour", {"--engine", e, "-o", out, "--set", "BackColor1=#12345"}, "BackColor1"},
      {"item field before any item", {"--engine", e, "-o", out, "--item-set", "Caption=x"}, "no item"},
      {"mask index without the mask",
       {"--engine", e, "-o", out, "--item", path("red.png"), "--item-set", "MaskIndex=0"}, "mask 0"},
      {"caption too long",
       {"--engine", e, "-o", out, "--item", path("red.png"), "--item-set", "Caption=" + std::string(252, 'c')},
       "Caption"},
      {"extension too long", {"--engine", e, "-o", out, "--item", path("red.png"), "--item-set", "Ext=.abcdef"}, "Ext"},
      {"text outside Latin-1", {"--engine", e, "-o", out, "--string", "Title=\xe2\x82\xac uro"}, "Latin-1"},
      {"effect number out of range", {"--engine", e, "-o", out, "--string", "Effect=1,117"}, "1..116"},
      {"mask of another type", {"--engine", e, "-o", out, "--mask", path("song.mid")}, ".bmp, .png or .gif"},
      {"broken manifest", {"--manifest", path("broken.json")}, "broken.json"},
      {"unknown manifest key", {"--engine", e, "-o", out, "--manifest", path("typo.json")}, "itmes"},
      {"inspect a bare engine", {"--inspect", path("bare.bin")}, "no payload mark"},
      {"inspect a tiny file", {"--inspect", e}, "too short"},
      {"inspect a missing file", {"--inspect", path("nope")}, "nope"},
      {"two modes at once", {"--inspect", e, "-o", out}, "choose one"},
      {"extract without a folder", {"--extract", e}, "--to"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const PackRun r = runPack(row.args);
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find(row.message), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(out));
  }
  // Nothing half-written is left beside the output either.
  for (const auto& f : fs::directory_iterator(dir())) EXPECT_EQ(f.path().filename().string().find("bad.scr"), std::string::npos);
}

}  // namespace
}  // namespace lantern::pack
