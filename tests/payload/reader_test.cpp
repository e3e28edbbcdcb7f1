// Reading a saver's payload: what a well-formed file yields in each mode, the
// trace it leaves, the work a caller does between the stages, and the damaged files
// that must all end in the read error.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>

#include "PayloadFixture.h"
#include "payload/EntrySource.h"
#include "payload/Extract.h"
#include "payload/PayloadError.h"
#include "payload/PayloadReader.h"
#include "payload/TempDir.h"

namespace lantern::payload {
namespace {

using namespace testing;

// Builds a saver that fills every section: two items, one mask, a background picture, preview,
// banner, extra strings and three melodies. The tests below compare the read against these values.
SaverContent sampleContent() {
  SaverContent c;
  c.header.Seconds = 7;
  c.header.EffectSpeed = 4;
  c.header.BackColor1 = 0x00336699;
  c.header.BackPictureExt = ".bmp";
  c.extra[ExtraString::Title] = "Harbour Lights";
  c.extra[ExtraString::Website] = "https://example.org/";
  // Exitlink is set explicitly to an empty string, so an empty value must survive writing and
  // tracing.
  c.extra[ExtraString::Exitlink] = "";
  // Slot 4 is set only by index. It is not among the traced strings, yet it must still come back
  // after the read.
  c.extra.strings[4] = "reserved four";
  c.extra[ExtraString::Readme] = "read me";
  // Effect holds three binary bytes; the trace writes them raw and then their length.
  c.extra[ExtraString::Effect] = std::string("\x01\x05\x74", 3);
  c.preview.bytes = bytesOf("BMpreview");
  c.banner.bytes = bytesOf("banner");
  PackedItem a;
  a.entry.Ext = ".jpg";
  a.entry.Caption = "First";
  a.data.bytes = bytesOf("item zero bytes");
  a.storage = Storage::Plain;
  PackedItem b;
  b.entry.Ext = ".bmp";
  // MaskIndex 0 links the second item to the only mask.
  b.entry.MaskIndex = 0;
  b.data.bytes = sampleBytes(5000, 1);
  c.items = {a, b};
  PackedMask m;
  m.entry.Kind = 1;
  m.data.bytes = bytesOf("mask png");
  c.masks = {m};
  c.backPicture.bytes = bytesOf("background picture");
  for (int i = 0; i < 3; ++i) {
    PackedMelody s;
    s.entry.Ext = ".mid";
    s.data.bytes = bytesOf("melody " + std::to_string(i));
    // Only the middle melody is compressed, so melody extraction covers both storage kinds.
    s.storage = i == 1 ? Storage::Compressed : Storage::Plain;
    c.melodies.push_back(s);
  }
  return c;
}

class ReaderTest : public PayloadTest {};

TEST_F(ReaderTest, SaverModeReadsEverythingAndTracesEachStep) {
  const fs::path saver = build(sampleContent());
  const auto length = std::int64_t(fs::file_size(saver));
  ::setenv("XDG_RUNTIME_DIR", dir().c_str(), 1);
  removeTempDir();  // the next read makes this run's folder under the new place
  const Payload p = readPayload(saver, ReadMode::Saver);
  ::unsetenv("XDG_RUNTIME_DIR");

  // ExeFileSize must equal the saver's length on disk.
  EXPECT_EQ(p.header.ExeFileSize, length);
  EXPECT_EQ(p.header.Seconds, 7);
  EXPECT_EQ(p.header.ItemCount, 2);
  EXPECT_EQ(p.extra.Title(), "Harbour Lights");
  EXPECT_EQ(p.extra.strings[4], "reserved four");
  EXPECT_EQ(p.extra.Effect(), std::string("\x01\x05\x74", 3));
  ASSERT_EQ(p.items.size(), 2u);
  // The directory entries read back must equal those that writeSaver recorded while building.
  EXPECT_EQ(p.items, written().items);
  EXPECT_EQ(p.masks, written().masks);
  EXPECT_EQ(p.melodies, written().melodies);
  // rfind(prefix, 0) == 0 is a starts-with test: the temp folder lies under <dir>/lanternslide/
  // and begins with this process's prefix.
  EXPECT_EQ(p.tempDir.rfind((dir() / "lanternslide/").string() + processDirPrefix(), 0), 0u) << p.tempDir;

  // "Data start at" is traced three times. The second of these closes the extra-data stage, and
  // items are traced as Ext then Start, masks as Mask Start only, and melodies not one by one.
  const std::string P = std::to_string(p.layout.payloadStart());
  const std::vector<std::string> expected = {
      "Data start at " + P, "Checking mark", "Success", "Loading Extradata",
      "ExtraData.Title=Harbour Lights", "ExtraData.F1link=", "ExtraData.Exitlink=", "ExtraData.Bannerlink=",
      "ExtraData.Readme=read me", "ExtraData.Effect=\x01\x05\x74", "Length(Effect)=3", "Success",
      "Data start at " + P, "Reading images", "Data start at " + P, "Ext = .jpg",
      "Start = " + std::to_string(p.items[0].Start), "Ext = .bmp", "Start = " + std::to_string(p.items[1].Start),
      "Mask Start = " + std::to_string(p.masks[0].Start), "Success", "Reading background", "Success",
      "Reading music", "Success"};
  EXPECT_EQ(takeTrace(), expected);
}

TEST_F(ReaderTest, ConfigurationModeStopsAfterTheExtraData) {
  const fs::path saver = build(sampleContent());
  // A damaged directory does not matter to a mode that never reads it.
  patchHeader(saver, [](PayloadHeader& h) { h.ItemCount = -1; });
  const Payload p = readPayload(saver, ReadMode::Configuration);
  EXPECT_EQ(p.extra.Website(), "https://example.org/");
  EXPECT_TRUE(p.items.empty());
  // No temporary folder is made in this mode.
  EXPECT_TRUE(p.tempDir.empty());
  const auto trace = takeTrace();
  ASSERT_FALSE(trace.empty());
  EXPECT_EQ(trace.back().rfind("Data start at ", 0), 0u);
  // 13 lines: Data start, Checking mark, Success, Loading Extradata, six strings, Length(Effect),
  // Success, then Data start again.
  EXPECT_EQ(trace.size(), 13u);
}

TEST_F(ReaderTest, PreviewModeReadsTheTrailerSilently) {
  const fs::path saver = build(sampleContent());
  const Payload p = readPayload(saver, ReadMode::Preview);
  // PreviewSize is 9, the length of "BMpreview": the header is read even though nothing is traced.
  EXPECT_EQ(p.header.PreviewSize, std::int32_t(bytesOf("BMpreview").size()));
  // The extra strings are not read in this mode, so Title stays empty.
  EXPECT_TRUE(p.extra.Title().empty());
  EXPECT_TRUE(takeTrace().empty());
}

TEST_F(ReaderTest, EmptyPayloadReadsWithExtraDataRightAtThePayloadStart) {
  SaverContent c;  // every section empty, no items, sixteen empty strings
  const fs::path saver = build(c);
  const Payload p = readPayload(saver, ReadMode::Inspect);
  EXPECT_EQ(p.header.ItemCount, 0);
  // With every section empty, the extra data starts exactly where the payload does.
  EXPECT_EQ(p.layout[Section::ExtraData].start, p.layout.payloadStart());
  // The payload begins right after the engine's bytes, so its start equals the engine file's size.
  EXPECT_EQ(p.layout.payloadStart(), std::int64_t(fs::file_size(engine())));
  // Sixteen empty strings compare equal to a default TSCVarSizeInfo.
  EXPECT_EQ(p.extra, TSCVarSizeInfo{});
  EXPECT_TRUE(p.items.empty() && p.masks.empty() && p.melodies.empty());
}

TEST_F(ReaderTest, EntryPositionsItemsAndMasksFromPayloadStartMelodiesFromMusicSection) {
  SaverContent c = sampleContent();
  const fs::path saver = build(c);
  const Payload p = readPayload(saver, ReadMode::Inspect);
  // Items and masks are placed from the payload start plus Start, while melodies are placed from
  // the Music section's start plus Start.
  EXPECT_EQ(sourceOf(p, p.items[0]).position, p.layout.payloadStart() + p.items[0].Start);
  EXPECT_EQ(sourceOf(p, p.masks[0]).position, p.layout.payloadStart() + p.masks[0].Start);
  EXPECT_EQ(sourceOf(p, p.melodies[0]).position, p.layout[Section::Music].start + p.melodies[0].Start);
  // The same Start means different places for an item and a melody.
  MelodyEntry sameStart = p.melodies[0];
  sameStart.Start = p.items[0].Start;
  EXPECT_NE(sourceOf(p, sameStart).position, sourceOf(p, p.items[0]).position);

  // Each entry's bytes come back out of the file as they went in.
  const auto extracted = [&](const EntrySource& s) {
    const fs::path out = dir() / "out";
    EXPECT_TRUE(ExtractToFile(saver, out, s).ok);
    return readBytes(out);
  };
  EXPECT_EQ(extracted(sourceOf(p, p.items[0])), c.items[0].data.bytes);
  EXPECT_EQ(extracted(sourceOf(p, p.items[1])), c.items[1].data.bytes);
  EXPECT_EQ(extracted(sourceOf(p, p.masks[0])), c.masks[0].data.bytes);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(extracted(sourceOf(p, p.melodies[i])), c.melodies[i].data.bytes);
  // The preview and the background picture have their own source helpers instead of directory
  // entries.
  EXPECT_EQ(extracted(previewSource(p)), c.preview.bytes);
  EXPECT_EQ(extracted(backgroundPictureSource(p)), c.backPicture.bytes);
}

TEST_F(ReaderTest, PlayOneRandomKeepsOneCopiedMelody) {
  struct Row {
    int melodies;
    bool playOneRandom;
    ReadMode mode;
    std::size_t expected;
  };
  // A saver read with the flag keeps one melody, and without it keeps all three. Inspect mode
  // ignores the flag and keeps three, and zero melodies stay zero.
  const std::vector<Row> rows = {
      {1, true, ReadMode::Saver, 1}, {3, true, ReadMode::Saver, 1},    {3, false, ReadMode::Saver, 3},
      {3, true, ReadMode::Inspect, 3}, {0, true, ReadMode::Saver, 0},
  };
  ::setenv("XDG_RUNTIME_DIR", dir().c_str(), 1);
  removeTempDir();  // the next read makes this run's folder under the new place
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.melodies) + " melodies, mode " + std::to_string(int(row.mode)));
    SaverContent c = sampleContent();
    c.melodies.resize(std::size_t(row.melodies));
    c.header.PlayOneRandom = row.playOneRandom;
    const fs::path saver = build(c);
    // Records which written melody index each of the 40 seeds drew.
    std::set<int> picked;
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
      Random random(seed);
      const Payload p = readPayload(saver, row.mode, &random);
      ASSERT_EQ(p.melodies.size(), row.expected);
      // MelodyCount is rewritten to the number of melodies kept, not the number stored.
      EXPECT_EQ(p.header.MelodyCount, int(row.expected));
      if (row.expected == 1 && row.melodies > 1) {
        // The kept melody must be one of the written entries, unchanged.
        const auto it = std::find(written().melodies.begin(), written().melodies.end(), p.melodies[0]);
        ASSERT_NE(it, written().melodies.end());
        picked.insert(int(it - written().melodies.begin()));
      }
    }
    if (row.melodies == 3 && row.expected == 1) {
      EXPECT_EQ(picked.size(), 3u);  // every melody can be drawn
    }
  }
  ::unsetenv("XDG_RUNTIME_DIR");
}

// The caller's work between the stages (the settings, the background) lands
// between the stages' trace lines; the stored PlayOneRandom is not what
// counts, the setting handed to the music stage is.
TEST_F(ReaderTest, StagesRunInTheCallersOrder) {
  SaverContent c = sampleContent();
  // The stored flag is off, yet readMusic(true) below keeps one melody: the argument decides, not
  // the header.
  c.header.PlayOneRandom = false;
  const fs::path saver = build(c);
  ::setenv("XDG_RUNTIME_DIR", dir().c_str(), 1);
  removeTempDir();  // the next read makes this run's folder under the new place
  // The stages are called one by one in the order a saver uses: trailer, extra data, directories,
  // background begin and end, music, take.
  PayloadReader reader(saver, ReadMode::Saver);
  reader.readTrailer();
  reader.readExtraData();
  Trace("settings step");
  Trace("colours step");
  reader.readDirectories();
  const std::string tempDir = reader.payload().tempDir;
  // The temp folder exists once the directories are read, early enough for the caller's background
  // extraction.
  EXPECT_EQ(tempDir.rfind((dir() / "lanternslide/").string(), 0), 0u) << tempDir;
  reader.beginBackground();
  Trace("background step");
  // Between beginBackground and endBackground the caller extracts the background into the temp
  // folder itself.
  EXPECT_TRUE(ExtractToFile(saver, tempDir + "SSBG.bmp", backgroundPictureSource(reader.payload())).ok);
  reader.endBackground();
  Random random(3);
  reader.readMusic(true, random);
  const Payload p = reader.take();
  EXPECT_EQ(p.melodies.size(), 1u);
  EXPECT_EQ(readBytes(tempDir + "SSBG.bmp"), bytesOf("background picture"));
  const auto trace = takeTrace();
  const auto at = [&](std::string_view line) { return std::find(trace.begin(), trace.end(), line) - trace.begin(); };
  // The extra-data stage ends at index 12, so the caller's two lines fall at 13 and 14, and
  // readDirectories' "Reading images" follows at 15.
  EXPECT_EQ(at("settings step"), 13);
  EXPECT_EQ(at("colours step"), 14);
  EXPECT_EQ(at("Reading images"), 15);
  EXPECT_EQ(trace[std::size_t(at("background step")) - 1], "Reading background");
  // After the caller's line come its own extraction line, then endBackground's "Success", then
  // "Reading music".
  EXPECT_EQ(trace[std::size_t(at("background step")) + 1].rfind("Loading from compressed stream", 0), 0u);
  EXPECT_EQ(trace[std::size_t(at("background step")) + 2], "Success");
  EXPECT_EQ(trace[std::size_t(at("background step")) + 3], "Reading music");
  ::unsetenv("XDG_RUNTIME_DIR");
}

// Damaged files: every row must end in PayloadError (the read-failure
// message), never in a crash, a hang or a huge allocation.
TEST_F(ReaderTest, DamagedPayloadsAllFailTheRead) {
  using Mutation = std::function<void(ReaderTest&, const fs::path&)>;
  // Wraps a header edit as a mutation applied through patchHeader to the trailer's header.
  const auto header = [](std::function<void(PayloadHeader&)> f) {
    return Mutation([f](ReaderTest& t, const fs::path& s) { t.patchHeader(s, f); });
  };
  // Wraps an edit of the whole file's bytes as a mutation.
  const auto bytes = [](std::function<void(Bytes&)> f) {
    return Mutation([f](ReaderTest&, const fs::path& s) {
      Bytes b = readBytes(s);
      f(b);
      writeBytes(s, b);
    });
  };
  struct Row {
    const char* name;
    Mutation mutate;
    // Rows that damage only sizes or the extra data use Configuration mode, so the error must come
    // from the stages that this mode runs.
    ReadMode mode = ReadMode::Saver;
  };
  const std::vector<Row> rows = {
      {"bare engine", bytes([](Bytes& b) { b = bytesOf("#!engine stand-in\n"); })},
      {"wrong mark", bytes([](Bytes& b) { b.back() = 'b'; })},
      {"empty file", bytes([](Bytes& b) { b.clear(); })},
      {"short file with a mark", bytes([](Bytes& b) { b = bytesOf("xxKavendrola"); })},
      {"file cut in front of the header", bytes([](Bytes& b) { b.erase(b.begin(), b.end() - 173); })},
      {"PayloadSize larger than the file", header([](PayloadHeader& h) { h.PayloadSize = 0x7FFFFFFF; }),
       ReadMode::Configuration},
      {"PayloadSize smaller than the trailer", header([](PayloadHeader& h) { h.PayloadSize = 100; }),
       ReadMode::Configuration},
      {"negative PayloadSize", header([](PayloadHeader& h) { h.PayloadSize = -174; }), ReadMode::Configuration},
      {"negative section size", header([](PayloadHeader& h) { h.BannerSize = -6; }), ReadMode::Configuration},
      {"sections overrun the header", header([](PayloadHeader& h) { h.MusicSize += 40; }), ReadMode::Configuration},
      {"huge section sizes", header([](PayloadHeader& h) { h.ItemsSize = h.MasksSize = 0x7FFFFFFF; }),
       ReadMode::Configuration},
      {"negative ItemCount", header([](PayloadHeader& h) { h.ItemCount = -1; })},
      {"ItemCount beyond its section", header([](PayloadHeader& h) { h.ItemCount = h.ItemsSize / 576 + 1; })},
      {"huge ItemCount", header([](PayloadHeader& h) { h.ItemCount = 0x7FFFFFFF; })},
      {"negative MaskCount", header([](PayloadHeader& h) { h.MaskCount = INT32_MIN; })},
      {"MaskCount beyond its section", header([](PayloadHeader& h) { h.MaskCount = 1000; })},
      {"negative MelodyCount", header([](PayloadHeader& h) { h.MelodyCount = -3; })},
      {"huge MelodyCount", header([](PayloadHeader& h) { h.MelodyCount = 0x40000000; })},
      {"string longer than what is left",
       Mutation([](ReaderTest&, const fs::path& s) {
         // Title claims 65,535 bytes: far past the header.
         Bytes b = readBytes(s);
         // The header is parsed from the start of the trailer.
         const PayloadHeader h = parseHeader(std::span<const std::uint8_t, kHeaderSize>(b.data() + b.size() - kTrailerSize, kHeaderSize));
         // The extra data ends where the trailer begins, so its first byte lies ExtraDataSize
         // bytes before the trailer.
         const std::size_t extra = b.size() - kTrailerSize - std::size_t(h.ExtraDataSize);
         // Setting both length bytes to 0xFF gives 65,535 whatever their byte order.
         b[extra] = 0xFF;
         b[extra + 1] = 0xFF;
         writeBytes(s, b);
       }),
       ReadMode::Configuration},
      {"extra data cut short",
       Mutation([](ReaderTest& t, const fs::path& s) {
         // The last string's length bytes are gone; its length would come from the header.
         Bytes b = readBytes(s);
         // Removes the two bytes just before the trailer.
         b.erase(b.end() - std::ptrdiff_t(kTrailerSize) - 2, b.end() - std::ptrdiff_t(kTrailerSize));
         writeBytes(s, b);
         // Both sizes shrink by 2 to match the shorter file, so the header stays consistent and
         // only the string data falls short.
         t.patchHeader(s, [](PayloadHeader& h) {
           h.PayloadSize -= 2;
           h.ExtraDataSize -= 2;
         });
       }),
       ReadMode::Configuration},
  };
  ::setenv("XDG_RUNTIME_DIR", dir().c_str(), 1);
  removeTempDir();  // the next read makes this run's folder under the new place
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A fresh saver is built for each row, because every mutation overwrites the file.
    const fs::path saver = build(sampleContent());
    row.mutate(*this, saver);
    try {
      (void)readPayload(saver, row.mode);
      ADD_FAILURE() << "read succeeded";
    } catch (const PayloadOpenError& e) {
      ADD_FAILURE() << "reported as an open failure: " << e.what();
    } catch (const PayloadError&) {
    }
  }
  ::unsetenv("XDG_RUNTIME_DIR");
}

TEST_F(ReaderTest, UnopenableFilesAreOpenErrors) {
  const fs::path fifo = dir() / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // A missing path, a directory and a FIFO must each fail as an open error, even in Configuration
  // mode.
  for (const fs::path& p : {dir() / "missing", dir(), fifo}) {
    SCOPED_TRACE(p.string());
    EXPECT_THROW((void)readPayload(p, ReadMode::Configuration), PayloadOpenError);
  }
}

TEST(ReadFailureMessage, IsTheFixedText) {
  // The text uses CRLF line breaks, with a blank line after the first sentence.
  EXPECT_EQ(kReadFailureMessage,
            "The screen saver can not run because of one of the following reasons:\r\n\r\n"
            "* The file is corrupted\r\n* Your computer is out of resources\r\n* Windows error");
}

}  // namespace
}  // namespace lantern::payload
