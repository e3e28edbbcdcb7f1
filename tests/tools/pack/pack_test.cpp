// lanternslide-pack as its users run it: every header default and item field
// from the command line or a manifest, compression per entry, the preview,
// files and folders as items, --inspect and --extract, the engine, and clear
// failures for bad input that leave the user's files as they were.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <elf.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "Inspect.h"
#include "MediaFixtures.h"
#include "MediaMagic.h"
#include "media/MediaKind.h"
#include "show/PictureLoader.h"
#include "PackRun.h"

namespace lantern::pack {
namespace {

using payload::testing::Bytes;
using payload::testing::bytesOf;
using payload::testing::readBytes;
using payload::testing::writeBytes;

// Each test starts with a folder holding a red 40x20 picture as both PNG and BMP, a real AVI clip,
// a small .mid file and an empty text file. Tests pack these with the engine and read the result
// back through --inspect or --extract.
class PackTool : public PackToolTest {
 protected:
  // A short AVI clip the media player opens, made once for all tests.
  static const Bytes& realClip() {
    static const Bytes clip = [] {
      // Built on first use by a function-local static, so the clip is made once per test process;
      // the process id keeps the temporary name distinct between processes, and the file is
      // removed once read into memory.
      const fs::path made = fs::temp_directory_path() / ("pack-test-clip-" + std::to_string(::getpid()) + ".avi");
      EXPECT_TRUE(lantern::testing::makeClip(made.string(), "mpeg4", "", 0.2));
      Bytes b = readBytes(made);
      fs::remove(made);
      return b;
    }();
    return clip;
  }

  void SetUp() override {
    PackToolTest::SetUp();
    engine_ = LS_ENGINE;
    // 40x20 is a 2:1 picture, which the preview test relies on for its black bands.
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(QColor(200, 10, 10));
    ASSERT_TRUE(picture.save(QString::fromStdString((dir() / "red.png").string())));
    ASSERT_TRUE(picture.save(QString::fromStdString((dir() / "red.bmp").string())));
    writeBytes(dir() / "clip.avi", realClip());
    // Starts with MThd and then plain text; the tests pack it with --music and also give it as a
    // preview, which must come back unchanged.
    writeBytes(dir() / "song.mid", bytesOf("MThd song"));
    // The empty file tests the rule that an empty entry is never stored plain.
    writeBytes(dir() / "empty.txt", {});
  }

  // Uses --raw so reserved header fields such as Reserved148 appear in the JSON; without --raw
  // they are left out, as InspectReadsAsNamesValuesAndEffects checks.
  QJsonObject inspect(const fs::path& saver) {
    const PackRun r = runPack({"--inspect", saver.string(), "--json", "--raw"});
    EXPECT_EQ(r.status, 0) << r.err;
    return QJsonDocument::fromJson(QByteArray::fromStdString(r.out)).object();
  }
  std::string path(const char* name) const { return (dir() / name).string(); }
  // The end of what the engine program loads: its headers and segments.
  static std::size_t loadedEnd(const Bytes& elf) {
    // Reads the 64-bit ELF header and program headers straight from the bytes, so the engine must
    // be a 64-bit ELF at least that long. The end is the larger of the program header table's end
    // and each segment's p_offset + p_filesz. For example, a table ending at 0x2A0 and a last
    // segment at 0x5000 holding 0x1200 bytes give 0x6200.
    Elf64_Ehdr eh{};
    std::memcpy(&eh, elf.data(), sizeof eh);
    std::size_t end = eh.e_phoff + std::size_t(eh.e_phnum) * sizeof(Elf64_Phdr);
    for (int i = 0; i < eh.e_phnum; ++i) {
      Elf64_Phdr ph{};
      std::memcpy(&ph, elf.data() + eh.e_phoff + std::size_t(i) * sizeof ph, sizeof ph);
      end = std::max<std::size_t>(end, ph.p_offset + ph.p_filesz);
    }
    return end;
  }
  // The saver starts with the engine: everything it loads, byte for byte
  // (the ELF header up to where the section table is named, and all after it).
  bool startsWithEngine(const fs::path& saver) const {
    const Bytes engine = readBytes(engine_), s = readBytes(saver);
    const std::size_t end = loadedEnd(engine);
    // Bytes from e_shoff to the end of the ELF header (offsets 40 to 63 of a 64-bit header) are
    // not compared, so the saver may move its section table and change the section counts.
    // Everything else up to the loaded end must match, and the saver must be longer than that end.
    constexpr std::size_t kSectionFields = offsetof(Elf64_Ehdr, e_shoff);
    return s.size() > end && std::equal(engine.begin(), engine.begin() + kSectionFields, s.begin()) &&
           std::equal(engine.begin() + sizeof(Elf64_Ehdr), engine.begin() + std::ptrdiff_t(end),
                      s.begin() + sizeof(Elf64_Ehdr));
  }

  fs::path engine_;
};

// One option per header default and per item field, and where it shows up.
struct FieldCase {
  // Always an option followed by one NAME=VALUE, which the manifest test splits at the first '='.
  std::vector<std::string> args;
  const char* section;  // "header", "strings" or "items/N"
  const char* key;
  // The value --inspect --json reports, which may differ in form from the input: 0x00ABCDEF comes
  // back as #EFCDAB, darkslategray as #2F4F4F, and yes or 1 as true.
  QJsonValue expected;
};

const std::vector<FieldCase>& fieldCases() {
  // A function-local static, so both loops of the field test walk the same rows in the same order.
  // Every item row applies to item 0, the only item that test adds.
  static const std::vector<FieldCase> rows = {
      {{"--set", "Seconds=12"}, "header", "Seconds", 12},
      {{"--set", "DisplayOrder=2"}, "header", "DisplayOrder", 2},
      {{"--set", "Stretch=3"}, "header", "Stretch", 3},
      {{"--set", "EffectSpeed=10"}, "header", "EffectSpeed", 10},
      {{"--set", "BackColor1=#102030"}, "header", "BackColor1", "#102030"},
      {{"--set", "BackColor2=0x00ABCDEF"}, "header", "BackColor2", "#EFCDAB"},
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
      {{"--item-set", "CaptionColor=#00FF00"}, "items/0", "CaptionColor", "#00FF00"},
      {{"--item-set", "CaptionBackColor=darkslategray"}, "items/0", "CaptionBackColor", "#2F4F4F"},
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

// A section starting with "items/" names an item by the index after those six characters
// ("items/0" gives 0); any other section is a top-level object of the inspect output.
QJsonValue lookUp(const QJsonObject& inspected, const std::string& section, const char* key) {
  if (section.rfind("items/", 0) == 0)
    return inspected["items"].toArray()[std::stoi(section.substr(6))].toObject()[key];
  return inspected[QString::fromStdString(section)].toObject()[key];
}

TEST_F(PackTool, EveryFieldFromTheCommandLineAndFromAManifest) {
  // The mask is there because the MaskIndex=0 row needs a mask 0 to exist.
  std::vector<std::string> args = {"--engine", engine_.string(), "-o", path("cli.scr"),
                                   "--mask", path("red.bmp"), "--item", path("red.png")};
  // The manifest names its output and files relatively; the checks below read manifest.scr from
  // the test folder, so those names must resolve there.
  QJsonObject manifest{{"engine", engine_.string().c_str()}, {"output", "manifest.scr"}};
  QJsonObject header, strings, item{{"file", "red.png"}};
  // Each row extends the command line and also fills the manifest. Header and strings rows go to
  // their objects and item rows to the one item, all as text values, so the manifest must reach
  // the same results from strings alone.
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
  // Both savers are held to the same expectations, so the command-line and manifest routes must
  // agree on every field.
  for (const char* saver : {"cli.scr", "manifest.scr"}) {
    SCOPED_TRACE(saver);
    const QJsonObject got = inspect(dir() / saver);
    for (const FieldCase& row : fieldCases()) {
      SCOPED_TRACE(row.args[1]);
      EXPECT_EQ(lookUp(got, row.section, row.key), row.expected);
    }
  }
  EXPECT_TRUE(startsWithEngine(dir() / "cli.scr"));
}

TEST_F(PackTool, DefaultsTitleEffectsAndDerivedFields) {
  // Packs with no --set or --string to see what the tool fills in on its own.
  const PackRun r = runPack({"--engine", engine_.string(), "-o", path("Quiet Harbour.scr"), "--item", path("clip.avi"),
                             "--item", path("red.png"), "--mask", path("red.png"), "--background", path("red.bmp"),
                             "--music", path("song.mid")});
  ASSERT_EQ(r.status, 0) << r.err;
  const QJsonObject got = inspect(dir() / "Quiet Harbour.scr");
  // With no Title given, the title comes from the output name without its extension; all 116
  // effects are listed by default.
  EXPECT_EQ(got["strings"].toObject()["Title"], "Quiet Harbour");
  EXPECT_EQ(got["effects"].toArray().size(), 116);
  EXPECT_EQ(got["header"].toObject()["BackPictureExt"], ".bmp");
  EXPECT_EQ(got["masks"].toArray()[0].toObject()["Kind"], 1);
  EXPECT_EQ(got["items"].toArray()[0].toObject()["Ext"], ".avi");
  // An item with no SizeMode or MaskIndex given reports -1 for both, even though a mask exists.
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
  // The auto rows expect the BMP compressed and the PNG and AVI stored plain. compress= overrides
  // that either way, except for the empty file, which is stored compressed even under no.
  const std::vector<Row> rows = {
      {"red.bmp", nullptr, true},   {"red.png", nullptr, false}, {"clip.avi", nullptr, false},
      {"clip.avi", "yes", true},    {"red.bmp", "no", false},    {"empty.txt", "no", true},  // empty: never plain
  };
  std::vector<std::string> args = {"--engine", engine_.string(), "-o", path("c.scr")};
  for (const Row& row : rows) {
    args.insert(args.end(), {"--item", path(row.file)});
    // compress= is an item field, so it applies to the item added just before it.
    if (row.compress) args.insert(args.end(), {"--item-set", std::string("compress=") + row.compress});
  }
  args.insert(args.end(), {"--preview", path("red.bmp"), "--no-check"});  // empty.txt is no picture
  const PackRun r = runPack(args);
  ASSERT_EQ(r.status, 0) << r.err;
  const QJsonArray items = inspect(dir() / "c.scr")["items"].toArray();
  const Bytes saver = readBytes(dir() / "c.scr");
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(std::string(rows[i].file) + " " + (rows[i].compress ? rows[i].compress : "auto"));
    const QJsonObject e = items[qsizetype(i)].toObject();
    // A stored size above zero marks a compressed entry; RawSize is always the source file's size.
    EXPECT_EQ(e["StoredSize"].toInt() > 0, rows[i].compressed);
    EXPECT_EQ(e["RawSize"].toInteger(), qint64(fs::file_size(dir() / rows[i].file)));
    if (rows[i].compressed) {
      // position is the entry's offset in the saver file, and each compressed entry must begin
      // with the same two bytes there.
      const auto at = std::size_t(e["position"].toInteger());
      EXPECT_EQ(saver[at], 0x78);
      EXPECT_EQ(saver[at + 1], 0x9C);
    }
  }
}

TEST_F(PackTool, PreviewIsMadeFromTheFirstPictureUnlessGiven) {
  // The clip comes first, so the preview must be made from the second item, the first picture.
  ASSERT_EQ(runPack({"--engine", engine_.string(), "-o", path("made.scr"), "--item", path("clip.avi"), "--item",
                     path("red.png")})
                .status,
            0);
  ASSERT_EQ(runPack({"--extract", path("made.scr"), "--to", path("made"), "--entry", "preview"}).status, 0);
  const Bytes bmp = readBytes(dir() / "made/preview.bmp");
  // A 54-byte BMP header followed by 152x112 pixels of 4 bytes each: 54 + 68,096 = 68,150 bytes.
  ASSERT_EQ(bmp.size(), 54u + 152 * 112 * 4);
  // Reads a little-endian 16-bit value. Offsets 18, 22 and 28 of the standard BMP info header hold
  // the width, the height and the bits per pixel; the values here fit in 16 bits.
  const auto u16 = [&](std::size_t o) { return bmp[o] | (bmp[o + 1] << 8); };
  EXPECT_EQ(u16(18), 152);
  EXPECT_EQ(u16(22), 112);
  EXPECT_EQ(u16(28), 32);
  // The 2:1 picture fills the middle rows in red; the top and bottom bands stay black.
  const auto pixel = [&](int x, int yFromTop) {
    // The code flips the row index and reorders the bytes, taking rows as stored bottom-up and
    // pixels as blue, green, red. For example, pixel(76, 56) reads offset 54 + ((111 - 56) * 152 +
    // 76) * 4 = 33,798.
    const std::size_t o = 54 + (std::size_t(111 - yFromTop) * 152 + std::size_t(x)) * 4;
    return std::array<int, 3>{bmp[o + 2], bmp[o + 1], bmp[o]};
  };
  // Column 76 and row 56 are the middle of the 152x112 preview; row 2 lies in the top band.
  EXPECT_EQ(pixel(76, 56), (std::array<int, 3>{200, 10, 10}));
  EXPECT_EQ(pixel(76, 2), (std::array<int, 3>{0, 0, 0}));

  // A given preview is stored as it is: the melody file given here comes back byte for byte as
  // preview.bmp.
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
  // Without --entry every entry is written, named by its kind and index with the source's
  // extension; the background is written under its own name.
  const PackRun r = runPack({"--extract", path("x.scr"), "--to", path("out")});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::pair<const char*, const char*>> rows = {
      {"out/item-0.bmp", "red.bmp"}, {"out/item-1.avi", "clip.avi"}, {"out/mask-0.png", "red.png"},
      {"out/melody-0.mid", "song.mid"}, {"out/background.png", "red.png"}};
  for (const auto& [out, in] : rows) {
    SCOPED_TRACE(out);
    EXPECT_EQ(readBytes(dir() / out), readBytes(dir() / in));
  }
  // Only items 0 and 1 exist, so asking for items/2 must fail.
  EXPECT_NE(runPack({"--extract", path("x.scr"), "--to", path("out"), "--entry", "items/2"}).status, 0);
}

TEST_F(PackTool, EngineBesideTheToolIsTheDefault) {
  // Installed (bin/ holds both) and in a build tree (bin/ and tools/pack/).
  for (const auto& [toolDir, engineDir] : {std::pair{"installed/bin", "installed/bin"},
                                           std::pair{"build/tools/pack", "build/bin"}}) {
    // Each pair is a tool folder and the folder where the copied tool should find its engine:
    // beside it when installed, or in bin/ next to tools/ in a build tree.
    SCOPED_TRACE(toolDir);
    fs::create_directories(dir() / toolDir);
    fs::create_directories(dir() / engineDir);
    const fs::path tool = dir() / toolDir / "lanternslide-pack";
    // A copy is run from the new folder, so it looks for the engine relative to itself and not
    // relative to where the build put it.
    fs::copy_file(LS_PACK_TOOL, tool);
    // Before the engine is copied, the run must fail with status 2 and name --engine. On the
    // second pass, the engine copied into installed/bin earlier does not help, because the build
    // layout looks in build/bin.
    const PackRun none = runPack({"-o", path("none.scr"), "--item", path("red.png")}, tool.string());
    EXPECT_EQ(none.status, 2);
    EXPECT_NE(none.err.find("--engine"), std::string::npos) << none.err;
    fs::copy_file(engine_, dir() / engineDir / "lanternslide");
    const PackRun r = runPack({"-o", path("beside.scr"), "--item", path("red.png")}, tool.string());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(startsWithEngine(dir() / "beside.scr"));
    fs::remove(dir() / "beside.scr");
  }
}

TEST_F(PackTool, ASaverGivenAsEngineIsPackedAgainFromItsEnginePart) {
  ASSERT_EQ(runPack({"--engine", engine_.string(), "-o", path("first.scr"), "--item", path("red.png")}).status, 0);
  // The first saver is given as the engine; the tool must say on stderr that it used the engine
  // part.
  const PackRun r = runPack({"--engine", path("first.scr"), "-o", path("again.scr"), "--item", path("red.bmp"),
                             "--item", path("red.png")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("engine part"), std::string::npos) << r.err;
  EXPECT_TRUE(startsWithEngine(dir() / "again.scr"));
  const QJsonObject got = inspect(dir() / "again.scr");
  // Equal payloadStart values show that the second saver's engine part is as long as the first's,
  // so the first saver's payload is not carried into it.
  EXPECT_EQ(got["payloadStart"], inspect(dir() / "first.scr")["payloadStart"]);
  EXPECT_EQ(got["items"].toArray().size(), 2);
}

// The engine of the tests is built with debugging information (twenty times
// the size of the program itself in the plain build): a saver carries it
// without, about the size `strip` makes of it, and runs.
TEST_F(PackTool, ASaverCarriesTheEngineWithoutDebuggingInformation) {
  const PackRun r = runPack({"--engine", engine_.string(), "-o", path("small.scr"), "--item", path("red.png")});
  ASSERT_EQ(r.status, 0) << r.err;
  const QJsonObject got = inspect(dir() / "small.scr");
  // payloadStart is the offset where the payload begins; everything before it is the engine part.
  const auto enginePart = std::int64_t(got["payloadStart"].toInteger());
  const auto saverSize = std::int64_t(fs::file_size(dir() / "small.scr"));
  const auto payloadSize = saverSize - enginePart;
  EXPECT_TRUE(startsWithEngine(dir() / "small.scr"));

  // strip(1) of binutils as the measure, when it is there.
  if (runPack({"--strip-all", "-o", path("stripped"), engine_.string()}, "/usr/bin/strip").status == 0) {
    // Reached only when strip, run through runPack as the program, succeeds; a nonzero status, as
    // when strip is absent, takes the other branch.
    const auto stripped = std::int64_t(fs::file_size(dir() / "stripped"));
    RecordProperty("engine", std::to_string(fs::file_size(engine_)));
    RecordProperty("stripped", std::to_string(stripped));
    RecordProperty("enginePart", std::to_string(enginePart));
    // Five percent slack over strip's result: for a 2,000,000-byte stripped engine, the engine
    // part must stay under 2,100,000 bytes and the whole saver under that plus the payload.
    EXPECT_LT(enginePart, stripped + stripped / 20) << "strip(1) makes " << stripped << " bytes";
    EXPECT_LT(saverSize, stripped + stripped / 20 + payloadSize);
  } else {
    // Without strip(1), the plain build's proportion: a sanitizer's build
    // keeps far more code beside its debugging information.
    EXPECT_LT(enginePart * 4, std::int64_t(fs::file_size(engine_))) << "the engine: " << fs::file_size(engine_);
  }

  // No section of debugging information or symbols is left; the marker is.
  const PackRun sections = runPack({"-S", "-W", path("small.scr")}, "/usr/bin/readelf");
  // readelf is optional: when it cannot run, the section checks are skipped. The marker section
  // must remain while the debug and symbol sections are gone.
  if (sections.status == 0) {
    EXPECT_EQ(sections.out.find(".debug_"), std::string::npos) << sections.out;
    EXPECT_EQ(sections.out.find(".symtab"), std::string::npos) << sections.out;
    EXPECT_NE(sections.out.find(".lanternslide.engine"), std::string::npos) << sections.out;
  }
  // It runs, and a saver made from it is the same again.
  const PackRun version = runPack({"--version"}, path("small.scr"));
  EXPECT_EQ(version.status, 0) << version.err;
  EXPECT_NE(version.out.find("Lanternslide"), std::string::npos) << version.out;
  ASSERT_EQ(runPack({"--engine", path("small.scr"), "-o", path("again.scr"), "--item", path("red.png")}).status, 0);
  // Packing again from the small saver must give an engine part of exactly the same length.
  EXPECT_EQ(inspect(dir() / "again.scr")["payloadStart"].toInteger(), enginePart);
}

// Addresses the show would open otherwise than written are named; the saver
// is written all the same.
TEST_F(PackTool, WarnsOfAddressesWithoutTheirScheme) {
  struct Row {
    std::string field;
    const char* warning;  // nullptr: none
  };
  // Only addresses the show would open otherwise than written get a warning. A host with no
  // scheme, with or without a port, is named as lacking one, and a file address is named as one
  // the show does not open. The https, mailto and bare-word rows must produce no warning.
  const Row rows[] = {
      {"Exitlink=www.example.org/bye", "Exitlink \"www.example.org/bye\" has no scheme: the show opens it as http://www.example.org/bye"},
      {"F1link=example.org:8080/help", "F1link \"example.org:8080/help\" has no scheme"},
      {"Website=file:///etc/passwd", "Website \"file:///etc/passwd\" is no address the show opens"},
      {"Exitlink=https://example.org/", nullptr},
      {"F1link=mailto:me@example.org", nullptr},
      {"Bannerlink=x", nullptr},
  };
  for (const Row& row : rows) {
    // The picture is a positional item after the string. Every run writes the same output and must
    // succeed, with or without a warning.
    const PackRun r = runPack({"--engine", engine_.string(), "-o", path("a.scr"), "--string", row.field, path("red.png")});
    ASSERT_EQ(r.status, 0) << row.field << ": " << r.err;
    // Without a warning, stderr must be wholly empty and not merely free of this text.
    if (row.warning) EXPECT_NE(r.err.find(std::string("warning: ") + row.warning), std::string::npos) << r.err;
    else EXPECT_EQ(r.err, "") << row.field;
  }
}

// --inspect takes its saver right after it or after the other options.
TEST_F(PackTool, InspectOptionsInAnyOrder) {
  ASSERT_EQ(runPack({"--engine", engine_.string(), "-o", path("o.scr"), path("red.png")}).status, 0);
  const std::string saver = path("o.scr");
  // Four orders: the saver right after --inspect or at the end, with --verify and --json before or
  // after it. Each run must print text containing "starts".
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--inspect", saver, "--verify"},
                                               {"--inspect", "--verify", saver},
                                               {"--verify", "--json", "--inspect", saver},
                                               {"--json", "--inspect", "--verify", saver}}) {
    const PackRun r = runPack(args);
    EXPECT_EQ(r.status, 0) << args[0] << " " << args[1] << ": " << r.err;
    EXPECT_NE(r.out.find("starts"), std::string::npos) << r.out;
  }
  // With no saver at all, --inspect must fail with status 2.
  const PackRun lone = runPack({"--inspect", "--verify"});
  EXPECT_EQ(lone.status, 2);
  EXPECT_NE(lone.err.find("--inspect needs a saver"), std::string::npos) << lone.err;
  // --extract likewise takes its saver after its other options.
  EXPECT_EQ(runPack({"--extract", "--to", path("out"), saver}).status, 0);
}

TEST_F(PackTool, FilesAndFoldersAsItems) {
  const QImage tiny(4, 4, QImage::Format_RGB32);
  // photos holds two pictures, a hidden picture, a picture in a subfolder and a text file; empty
  // is a folder with nothing in it.
  fs::create_directories(dir() / "photos/sub");
  for (const char* name : {"photos/b.png", "photos/a.bmp", "photos/.hidden.png", "photos/sub/c.png"})
    ASSERT_TRUE(tiny.save(QString::fromStdString(path(name))));
  writeBytes(dir() / "photos/notes.txt", bytesOf("not a picture"));
  fs::create_directories(dir() / "empty");
  struct Row {
    const char* name;
    std::vector<std::string> args;
    std::vector<const char*> exts;  // the items' Ext, in order
  };
  // A folder adds its pictures sorted by name (a.bmp before b.png) and skips the hidden file and
  // the text file. It goes into sub only with --recursive. Files and folders mix in command-line
  // order, and --item-set after a positional item is accepted.
  const std::vector<Row> rows = {
      {"folder: its pictures by name", {path("photos")}, {".bmp", ".png"}},
      {"recursive", {"--recursive", path("photos")}, {".bmp", ".png", ".png"}},
      {"files and folders in order", {path("clip.avi"), path("photos"), "--item", path("red.bmp")},
       {".avi", ".bmp", ".png", ".bmp"}},
      {"fields of a positional item", {path("red.png"), "--item-set", "Caption=Red"}, {".png"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<std::string> args = {"--engine", engine_.string(), "-o", path("p.scr")};
    args.insert(args.end(), row.args.begin(), row.args.end());
    const PackRun r = runPack(args);
    ASSERT_EQ(r.status, 0) << r.err;
    const QJsonArray items = inspect(dir() / "p.scr")["items"].toArray();
    ASSERT_EQ(items.size(), qsizetype(row.exts.size()));
    for (std::size_t i = 0; i < row.exts.size(); ++i) EXPECT_EQ(items[qsizetype(i)].toObject()["Ext"], row.exts[i]);
  }
  // The folder's other file is named, once, in one line.
  const PackRun named = runPack({"--engine", engine_.string(), "-o", path("p.scr"), path("photos")});
  EXPECT_NE(named.err.find(": left out 1 file that is no picture: notes.txt\n"), std::string::npos) << named.err;
  EXPECT_EQ(std::count(named.err.begin(), named.err.end(), '\n'), 1) << named.err;
  // With --recursive the text file is still named.
  const PackRun deep = runPack({"--engine", engine_.string(), "-o", path("p.scr"), "--recursive", path("photos")});
  EXPECT_NE(deep.err.find("notes.txt"), std::string::npos) << deep.err;
  // A folder with no pictures fails the run with status 1.
  const PackRun empty = runPack({"--engine", engine_.string(), "-o", path("e.scr"), path("empty")});
  EXPECT_EQ(empty.status, 1);
  EXPECT_NE(empty.err.find("holds no pictures"), std::string::npos) << empty.err;
}

// A picture of 12000 x 9000 pixels (beyond Qt's own allocation limit) as the
// first item: the preview is decoded scaled down, as the show does.
TEST_F(PackTool, AHugeFirstPictureMakesThePreview) {
  {
    // The scope frees the in-memory image before the tool runs; the uniform fill of 180 lets the
    // preview's centre be checked against that value.
    QImage huge(12000, 9000, QImage::Format_Grayscale8);
    huge.fill(180);
    ASSERT_TRUE(huge.save(QString::fromStdString(path("huge.jpg")), "JPEG", 50));
  }
  const PackRun r = runPack({"--engine", engine_.string(), "-o", path("huge.scr"), path("huge.jpg")});
  ASSERT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(runPack({"--extract", path("huge.scr"), "--to", path("huge"), "--entry", "preview"}).status, 0);
  const QImage preview(QString::fromStdString(path("huge/preview.bmp")));
  ASSERT_EQ(preview.size(), QSize(152, 112));
  // Scaling and JPEG may shift the grey a little, so 3 levels either way are allowed.
  EXPECT_NEAR(qGray(preview.pixel(76, 56)), 180, 3);
}

TEST_F(PackTool, InspectReadsAsNamesValuesAndEffects) {
  // Effect=1,3 is given as a string and reported as effect numbers; the caption holds a space, so
  // the text output must quote it.
  ASSERT_EQ(runPack({"--engine", engine_.string(), "-o", path("i.scr"), "--set", "BackColor1=#102030", "--set",
                     "Reserved148=7", "--string", "Effect=1,3", path("red.png"), "--item-set", "Caption=Two words"})
                .status,
            0);
  const PackRun text = runPack({"--inspect", path("i.scr")});
  ASSERT_EQ(text.status, 0) << text.err;
  // The text output shows values as NAME=VALUE, quotes values that hold spaces, and lists a short
  // effect list as numbers, each followed by a quoted name.
  for (const char* shown : {"BackColor1=#102030", "Caption=\"Two words\"", "effects   [1 \"", ", 3 \""})
    EXPECT_NE(text.out.find(shown), std::string::npos) << shown << "\n" << text.out;
  // Reserved fields are left out of the plain text and the JSON, and shown only with --raw.
  EXPECT_EQ(text.out.find("Reserved"), std::string::npos);
  const PackRun raw = runPack({"--inspect", path("i.scr"), "--raw"});
  EXPECT_NE(raw.out.find("Reserved148=7"), std::string::npos) << raw.out;
  const PackRun json = runPack({"--inspect", path("i.scr"), "--json"});
  const QJsonObject got = QJsonDocument::fromJson(QByteArray::fromStdString(json.out)).object();
  EXPECT_EQ(got["header"].toObject()["BackColor1"], "#102030");
  EXPECT_FALSE(got["header"].toObject().contains("Reserved148"));
  EXPECT_EQ(got["effects"].toArray(), (QJsonArray{1, 3}));
}

TEST_F(PackTool, EffectListsReadShortWithNamesLongAsRanges) {
  // all holds 1 to 116 in order; most is 1 to 40 followed by 45 and 101 to 103, 44 numbers in all.
  std::vector<int> all(116);
  for (int i = 0; i < 116; ++i) all[std::size_t(i)] = i + 1;
  std::vector<int> most(all.begin(), all.begin() + 40);
  most.insert(most.end(), {45, 101, 102, 103});
  EXPECT_EQ(effectListText(all), "all 116");
  EXPECT_EQ(effectListText({}), "none");
  // Runs of consecutive numbers collapse to a-b ranges and lone numbers stand alone, after a
  // count.
  EXPECT_EQ(effectListText(most), "44 effects: 1-40, 45, 101-103");
  // A short list keeps its given order, 115 before 2, and gives each number with a quoted name.
  const std::string shortList = effectListText({115, 2});
  EXPECT_EQ(shortList.rfind("[115 \"", 0), 0u) << shortList;
  EXPECT_NE(shortList.find(", 2 \""), std::string::npos) << shortList;
}

TEST_F(PackTool, ExtractChecksEveryEntryFirstAndWritesUserFiles) {
  ASSERT_EQ(runPack({"--engine", engine_.string(), "-o", path("x.scr"), path("red.png")}).status, 0);
  // items/0 exists but items/5 does not. Every entry is checked before anything is written, so the
  // run fails with status 2 and the target folder is never created.
  const PackRun missing = runPack({"--extract", path("x.scr"), "--to", path("never"), "--entry", "items/0",
                                   "--entry", "items/5"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("items/5"), std::string::npos) << missing.err;
  EXPECT_FALSE(fs::exists(dir() / "never"));

  // The file's mode follows the umask: 022 gives 0644 and 027 gives 0640, which is 0666 with the
  // masked bits cleared. The umask is restored right after each run. The second pass writes over
  // the first pass's item-0.png and must still end with the new mode.
  for (const auto& [mask, mode] : {std::pair{mode_t(022), fs::perms(0644)}, std::pair{mode_t(027), fs::perms(0640)}}) {
    SCOPED_TRACE(mask);
    const mode_t old = ::umask(mask);
    const PackRun r = runPack({"--extract", path("x.scr"), "--to", path("modes"), "--entry", "items/0"});
    ::umask(old);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(fs::status(dir() / "modes/item-0.png").permissions(), mode);
  }
}

TEST_F(PackTool, MessagesStartWithTheNameTheToolWasRunBy) {
  fs::copy_file(LS_PACK_TOOL, dir() / "my-pack");
  // The copy runs under another name, and its error message must begin with that name and a colon.
  const PackRun r = runPack({"--set", "Seconds=0"}, path("my-pack"));
  EXPECT_EQ(r.err.rfind("my-pack: ", 0), 0u) << r.err;
  const PackRun help = runPack({"--help"}, path("my-pack"));
  EXPECT_EQ(help.status, 0);
  // The help text must cover these fields and show the usage line under the name the tool was run
  // by.
  for (const char* field : {"SizeMode", "CaptionPosition", "BackStyle", "BackPictureMode", "DisplayOrder",
                            "CaptionMultiLine", "my-pack --inspect"})
    EXPECT_NE(help.out.find(field), std::string::npos) << field;
}

// The user's files survive every mistake: an output that is one of the
// inputs, by any name, is refused; a failed pack leaves an older saver as it was.
TEST_F(PackTool, TheUsersFilesAreNeverOverwritten) {
  // photo.png gets a hard link and a symbolic link so the output can name the same file by another
  // path; m.json lists it as an item.
  fs::copy_file(dir() / "red.png", dir() / "photo.png");
  fs::create_hard_link(dir() / "photo.png", dir() / "hardlink.png");
  fs::create_symlink(dir() / "photo.png", dir() / "symlink.png");
  writeBytes(dir() / "m.json", bytesOf("{\"items\": [\"photo.png\"]}"));
  const Bytes photo = readBytes(dir() / "photo.png"), manifest = readBytes(dir() / "m.json");
  const std::string e = engine_.string();
  struct Row {
    const char* name;
    std::vector<std::string> args;
    const char* message;
  };
  // Each row names the same file as the output and as an input: directly, by hard link, by
  // symbolic link, or as the background, the manifest or the engine. Each must fail with status 1
  // and name the clash, leaving photo.png and m.json unchanged byte for byte.
  const std::vector<Row> rows = {
      {"output is the item", {"--engine", e, "-o", path("photo.png"), "--item", path("photo.png")}, "is item 0"},
      {"by a hard link", {"--engine", e, "-o", path("hardlink.png"), path("red.png"), path("photo.png")}, "is item 1"},
      {"by a symbolic link", {"--engine", e, "-o", path("symlink.png"), path("photo.png")}, "is item 0"},
      {"output is the background",
       {"--engine", e, "-o", path("photo.png"), path("red.png"), "--background", path("photo.png")}, "background"},
      {"output is the manifest", {"--engine", e, "-o", path("m.json"), "--manifest", path("m.json")}, "manifest"},
      {"output is the engine", {"--engine", path("photo.png"), "-o", path("photo.png"), path("red.png")}, "engine"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const PackRun r = runPack(row.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(row.message), std::string::npos) << r.err;
    EXPECT_EQ(readBytes(dir() / "photo.png"), photo);
    EXPECT_EQ(readBytes(dir() / "m.json"), manifest);
  }
  // A good saver is written first; a second pack to the same path then fails on text.jpg. The old
  // saver must stay as it was, and no name starting with "old.scr." may be left, the prefix of the
  // tool's partial files.
  ASSERT_EQ(runPack({"--engine", e, "-o", path("old.scr"), path("red.png")}).status, 0);
  const Bytes old = readBytes(dir() / "old.scr");
  writeBytes(dir() / "text.jpg", bytesOf("plain text"));
  EXPECT_EQ(runPack({"--engine", e, "-o", path("old.scr"), path("red.png"), path("text.jpg")}).status, 1);
  EXPECT_EQ(readBytes(dir() / "old.scr"), old);
  for (const auto& f : fs::directory_iterator(dir()))
    EXPECT_EQ(f.path().filename().string().rfind("old.scr.", 0), std::string::npos) << f.path();
}

TEST_F(PackTool, BadInputFailsClearlyAndWritesNothing) {
  // Inputs for the failing rows: truncated JSON, a manifest with a misspelt key, 300 identical
  // bytes with no payload mark, a 20-byte file too short to inspect, and plain text.
  writeBytes(dir() / "broken.json", bytesOf("{\"items\": [ "));
  writeBytes(dir() / "typo.json", bytesOf("{\"itmes\": []}"));
  writeBytes(dir() / "bare.bin", Bytes(300, 0x90));
  writeBytes(dir() / "tiny.bin", Bytes(20, 1));
  writeBytes(dir() / "notes.txt", bytesOf("some text"));
  // RIFF at offset 0 and "AVI " at offset 8, with filler everywhere else.
  Bytes hollow(3000, 7);  // a RIFF file of the AVI form with nothing in it
  for (const auto& [at, magic] : {std::pair{0, "RIFF"}, std::pair{8, "AVI "}}) std::copy_n(magic, 4, hollow.begin() + at);
  writeBytes(dir() / "hollow.avi", hollow);
  // Only the first 10 bytes form the tag header; the rest is filler with no audio frame after it.
  Bytes tag(3000, 0x55);  // an ID3 tag and no frame
  std::copy_n("ID3\x03\x00\x00\x00\x00\x00\x10", 10, tag.begin());
  writeBytes(dir() / "hollow.mp3", tag);
  ASSERT_TRUE(lantern::testing::makeClip(path("tone.avi"), "", "pcm_s16le", 0.3));
  writeBytes(dir() / "text.jpg", bytesOf("some text"));
  writeBytes(dir() / "text.png", bytesOf("some text"));
  {
    QImage photo(64, 48, QImage::Format_RGB32);
    photo.fill(Qt::green);
    ASSERT_TRUE(photo.save(QString::fromStdString(path("whole.jpg"))));
    // Keeping half of a real JPEG gives a file that starts like one but cannot be read to its end.
    Bytes cut = readBytes(dir() / "whole.jpg");
    cut.resize(cut.size() / 2);
    writeBytes(dir() / "cut.jpg", cut);
  }
  struct Row {
    const char* name;
    std::vector<std::string> args;
    std::string message;  // part of the error text
  };
  const std::string e = engine_.string();
  const std::string out = path("bad.scr");
  // Each row must fail with a nonzero status and a message containing the given text. Errors about
  // one entry name its role, index and path, such as "item 1 " followed by the file. The
  // 252-character caption, the 7-character Ext and effect 117 each fall outside what is accepted.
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
      {"inspect a tiny file", {"--inspect", path("tiny.bin")}, "too short"},
      {"text as a later item", {"--engine", e, "-o", out, path("red.png"), path("notes.txt")}, "item 1 " + path("notes.txt")},
      {"text named .jpg", {"--engine", e, "-o", out, path("red.png"), path("text.jpg")}, "item 1 " + path("text.jpg")},
      {"truncated JPEG", {"--engine", e, "-o", out, path("red.png"), path("cut.jpg")}, "item 1 " + path("cut.jpg")},
      {"text as background", {"--engine", e, "-o", out, path("red.png"), "--background", path("notes.txt")}, "background"},
      {"text as mask", {"--engine", e, "-o", out, path("red.png"), "--mask", path("text.png")}, "mask 0"},
      {"text as music", {"--engine", e, "-o", out, path("red.png"), "--music", path("notes.txt")}, "melody 0"},
      {"text as video", {"--engine", e, "-o", out, path("red.png"), "--item", path("notes.txt"), "--item-set", "Ext=.avi"},
       "not a video"},
      {"AVI header, nothing playable", {"--engine", e, "-o", out, path("red.png"), path("hollow.avi")},
       "item 1 " + path("hollow.avi")},
      {"sound alone as video", {"--engine", e, "-o", out, path("red.png"), path("tone.avi")},
       "item 1 " + path("tone.avi") + ": no picture"},
      {"MP3 tag, no sound", {"--engine", e, "-o", out, path("red.png"), "--music", path("hollow.mp3")},
       "melody 0 " + path("hollow.mp3")},
      {"caption position out of range",
       {"--engine", e, "-o", out, path("red.png"), "--item-set", "CaptionPosition=99"}, "item 0 (" + path("red.png") + "): CaptionPosition"},
      {"filter out of range", {"--engine", e, "-o", out, path("red.png"), "--item-set", "Filter=3"}, "Filter"},
      {"unknown colour name", {"--engine", e, "-o", out, "--set", "BackColor2=blurple"}, "blurple"},
      {"a JPEG as engine", {"--engine", path("red.png"), "-o", out, path("red.png")}, "not a program"},
      {"another program as engine", {"--engine", "/bin/sh", "-o", out, path("red.png")}, "not the lanternslide engine"},
      {"inspect a missing file", {"--inspect", path("nope")}, "nope"},
      {"two modes at once", {"--inspect", e, "-o", out}, "choose one"},
      {"extract without a folder", {"--extract", e}, "--to"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const PackRun r = runPack(row.args);
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find(row.message), std::string::npos) << r.err;
    // A failed run never creates the output, at whatever stage it fails.
    EXPECT_FALSE(fs::exists(out));
  }
  // Nothing half-written is left beside the output either.
  for (const auto& f : fs::directory_iterator(dir())) EXPECT_EQ(f.path().filename().string().find("bad.scr"), std::string::npos);
}

TEST_F(PackTool, VideoAndMusicFilesPeopleHaveArePacked) {
  // Every video and melody extension of the engine's table, as a real small
  // file of that type: its kind, its content probe, and a saver packed with it.
  struct Made {
    std::string_view ext;
    std::string ffmpegArgs;  // how ffmpeg makes one
  };
  // Each recipe is a 0.4-second ffmpeg input, either a green 96x64 picture or a 440 Hz sine tone,
  // followed by the encoder and container options for its extension.
  const std::string picture = "-f lavfi -i color=c=green:size=96x64:rate=25:duration=0.4 ";
  const std::string tone = "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=0.4 ";
  const std::vector<Made> made = {
      {".AVI", picture + "-c:v mpeg4"},
      {".ASF", picture + "-c:v wmv1 -f asf"},
      {".WMV", picture + "-c:v wmv2"},
      {".MPG", picture + "-c:v mpeg1video"},
      {".MPEG", picture + "-c:v mpeg2video -f mpeg"},
      {".MP4", picture + "-c:v libx264 -pix_fmt yuv420p"},
      {".M4V", picture + "-c:v libx264 -pix_fmt yuv420p -f mp4"},
      {".MOV", picture + "-c:v mpeg4"},
      {".MKV", picture + "-c:v mpeg4"},
      {".WEBM", picture + "-c:v libvpx"},
      {".MP3", tone + "-c:a libmp3lame"},
      {".OGG", tone + "-c:a libvorbis"},
      {".OPUS", tone + "-c:a libopus"},
      {".FLAC", tone + "-c:a flac"},
      {".M4A", tone + "-c:a aac"},
      {".WAV", tone + "-c:a pcm_s16le"},
      {".WMA", tone + "-c:a wmav2"},
  };
  int rows = 0;
  for (const media::MediaExtension& row : media::mediaExtensions()) {
    // Only the video and melody rows of the table are checked; all other kinds are skipped.
    if (row.kind != media::MediaKind::Video && row.kind != media::MediaKind::Melody) continue;
    const bool video = row.kind == media::MediaKind::Video;
    const auto how = std::find_if(made.begin(), made.end(), [&](const Made& m) { return m.ext == row.ext; });
    // The MIDI extensions have no recipe; any other table extension without one fails the test.
    if (how == made.end()) {
      EXPECT_TRUE(row.ext == ".MID" || row.ext == ".MIDI" || row.ext == ".RMI") << row.ext << " has no file made here";
      continue;
    }
    ++rows;
    std::string ext(row.ext);
    // The table holds upper-case extensions; the file is written with the lower-case form, and
    // itemKindOf and the tool get that name.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    const std::string file = path(("media" + ext).c_str());
    SCOPED_TRACE(file);
    ASSERT_TRUE(lantern::testing::ffmpeg(how->ffmpegArgs, file));
    EXPECT_EQ(itemKindOf(ext), video ? ItemKind::Video : ItemKind::Picture);
    // The content probe must recognise the made file as video or sound from its bytes.
    const MediaFormat format = mediaFormatOfFile(file);
    EXPECT_TRUE(video ? isVideoFormat(format) : isSoundFormat(format)) << int(format);
    const std::string out = path("media.scr");
    // A video is packed as an item after the picture, and a melody as --music beside it.
    const PackRun r = video ? runPack({"--engine", engine_.string(), "-o", out, path("red.png"), file})
                            : runPack({"--engine", engine_.string(), "-o", out, path("red.png"), "--music", file});
    EXPECT_EQ(r.status, 0) << r.err;
    fs::remove(out);
  }
  // Counting the matched rows catches a recipe whose extension the table does not list.
  EXPECT_EQ(rows, int(made.size()));
}

}  // namespace
// A run killed while it writes leaves its half-written saver beside the
// output; the next run removes it once it is a minute old, and says so. A
// file of that name still being written (its lock held), a newer one, and
// files of other names stay.
TEST_F(PackTool, PartialSaversOfKilledRunsAreRemovedByTheNextRun) {
  // 48 MiB of pseudo-random bytes as the melody, each the top 8 bits of a linear congruential
  // state, makes writing the saver take long enough to catch midway; --no-check lets the noise
  // pass as a melody.
  Bytes noise(48 << 20);
  std::uint32_t x = 12345;
  for (auto& b : noise) b = std::uint8_t((x = x * 1103515245u + 12345u) >> 24);
  writeBytes(dir() / "big.mid", noise);
  const std::string out = path("out.scr");
  std::vector<std::string> argv{LS_PACK_TOOL, "--engine", engine_.string(), "-o", out, "--no-check", path("red.png"),
                                "--music", path("big.mid")};
  std::vector<char*> args;
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  pid_t pid = 0;
  // Spawned directly instead of through runPack so the test can poll and kill the process while it
  // runs.
  ASSERT_EQ(posix_spawn(&pid, LS_PACK_TOOL, nullptr, nullptr, args.data(), environ), 0);
  // A partial file is any name starting with "out.scr." that is over 1 MiB, so it is seen only
  // after writing has begun.
  auto partial = [&]() -> std::optional<fs::path> {
    for (const auto& f : fs::directory_iterator(dir()))
      if (f.path().filename().string().rfind("out.scr.", 0) == 0 && f.file_size() > (1 << 20)) return f.path();
    return std::nullopt;
  };
  std::optional<fs::path> left;
  // Polls every 5 ms for up to 2000 tries, about 10 s, then kills the run with SIGKILL so it
  // cannot clean up; waitpid reaps it.
  for (int i = 0; i < 2000 && !left; ++i) {
    left = partial();
    if (!left) ::usleep(5000);
  }
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(left) << "no partial file seen while writing";
  ASSERT_TRUE(fs::exists(*left));
  // The killed run never reached its final name.
  EXPECT_FALSE(fs::exists(out));

  // An hour old: the killed run's file, one whose writer still holds its
  // lock, and the user's own files beside the saver (one with six letters
  // after its dot, as the random part of a partial file has).
  const fs::path busy = dir() / "out.scr.partial-Busy01", fresh = dir() / "out.scr.partial-Fresh1",
                 other = dir() / "out.scr.bak", backup = dir() / "out.scr.backup";
  // busy and fresh have partial-looking names; .bak and .backup are other files, and .backup has
  // six letters after its dot like a partial file's random part.
  for (const fs::path& p : {busy, fresh, other, backup}) writeBytes(p, bytesOf("partial"));
  // flock takes the exclusive lock even on a read-only descriptor; the lock is held until close at
  // the end, through the next run.
  const int busyFd = ::open(busy.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(::flock(busyFd, LOCK_EX), 0);
  const auto hourAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);
  // fresh keeps its new time, so only left, busy, other and backup are an hour old.
  for (const fs::path& p : {*left, busy, other, backup}) fs::last_write_time(p, hourAgo);

  // The next run must remove only the killed run's file, because busy is locked, fresh is too new,
  // and .bak and .backup are not partial names. It must report the removal in exactly one line.
  const PackRun r = runPack({"--engine", engine_.string(), "-o", out, path("red.png")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("removed 1 partial file of earlier runs that were stopped: " + left->filename().string()),
            std::string::npos)
      << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  EXPECT_FALSE(fs::exists(*left));
  for (const fs::path& p : {busy, fresh, other, backup}) EXPECT_TRUE(fs::exists(p)) << p;
  EXPECT_TRUE(fs::exists(out));
  ::close(busyFd);
}

}  // namespace lantern::pack
