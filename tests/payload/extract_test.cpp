// Writing entries to files: compressed and plain entries come out byte for
// byte, plain copies go in whole blocks, and a failed call leaves nothing of
// its own behind (an older file of the same name stays; a planted link is
// never followed).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include "PayloadFixture.h"
#include "payload/BlockCopy.h"
#include "payload/Extract.h"
#include "payload/PayloadError.h"
#include "payload/SaverFile.h"
#include "payload/UserFolders.h"
#include "payload/TempDir.h"

namespace lantern::payload {
namespace {

using namespace testing;

// Adds a sorted listing of a folder's names, so each test can assert exactly which files a call
// left behind and no others.
class ExtractTest : public PayloadTest {
 protected:
  // Sorted because directory iteration order is unspecified; comparisons against a literal list
  // then hold on any file system.
  [[nodiscard]] std::vector<std::string> filesIn(const fs::path& d) const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(d)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(ExtractTest, CompressedItemComesOutByteForByte) {
  const Bytes raw = sampleBytes(3770880, 7);
  const Bytes stored = deflated(raw);
  // compress() at its default level writes these two header bytes, so the test extracts a genuine
  // zlib stream and not merely some bytes.
  ASSERT_EQ(stored[0], 0x78);
  ASSERT_EQ(stored[1], 0x9C);
  // fileWith puts the entry at offset 100, which is why every EntrySource in these tests names
  // position 100.
  const fs::path saver = fileWith(stored);
  const fs::path out = dir() / "SSIMG.bmp";
  const ExtractResult r =
      ExtractToFile(saver, out, {100, Storage::Compressed, std::int64_t(stored.size()), std::int64_t(raw.size())});
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.bytesWritten, 3770880);
  EXPECT_TRUE(readBytes(out) == raw);
  // A successful compressed extraction traces exactly one line, where Size is the stored
  // (compressed) length and UncompressedSize is the raw size.
  EXPECT_EQ(takeTrace(), std::vector<std::string>{"Loading from compressed stream, Position=100, Size=" +
                                                  std::to_string(stored.size()) + ", UncompressedSize=3770880"});
}

TEST_F(ExtractTest, CompressedOutputIsCutAtRawSizeOrEndsWithTheInput) {
  const Bytes raw = sampleBytes(300000, 3);
  const Bytes stored = deflated(raw);
  const fs::path saver = fileWith(stored);
  const auto size = std::int64_t(stored.size());
  struct Row {
    const char* name;
    std::int64_t storedSize, rawSize;
    std::size_t expectedBytes;  // a prefix of raw
  };
  // Worked rows: a raw size of 1000 cuts the output to 1000 bytes; a raw size of 400,000 over a
  // 300,000-byte stream stops at 300,000; a raw size of 0 gives an empty file that still counts as
  // success.
  const std::vector<Row> rows = {
      {"raw size smaller than the stream", size, 1000, 1000},
      {"raw size larger than the stream", size, 400000, 300000},
      {"zero raw size", size, 0, 0},
      {"stored bytes end before the stream", size / 2, 300000, 0},  // some prefix; checked below
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const fs::path out = dir() / "SSIMG.bmp";
    // Each row starts without an earlier row's output, so a leftover file cannot satisfy the size
    // checks.
    fs::remove(out);
    const ExtractResult r = ExtractToFile(saver, out, {100, Storage::Compressed, row.storedSize, row.rawSize});
    ASSERT_TRUE(r.ok);
    const Bytes got = readBytes(out);
    // Halving the stored size starves the inflater mid-stream; that row still succeeds, but only a
    // non-empty, strictly shorter prefix can be asserted.
    if (row.storedSize == size) {
      EXPECT_EQ(got.size(), row.expectedBytes);
    } else {
      EXPECT_GT(got.size(), 0u);
      EXPECT_LT(got.size(), raw.size());
    }
    // Whatever the row, the bytes written must be a prefix of raw.
    EXPECT_TRUE(std::equal(got.begin(), got.end(), raw.begin()));
  }
}

TEST_F(ExtractTest, FailedCompressedExtractionTracesOnlyBagaAndKeepsTheOlderFile) {
  Bytes stored = deflated(sampleBytes(200000, 5));
  // Flipping two bytes in the middle damages the deflate data itself while leaving the zlib header
  // intact.
  stored[stored.size() / 2] ^= 0xFF;  // damage the deflate data
  stored[stored.size() / 2 + 1] ^= 0x55;
  Bytes badHeader = deflated(sampleBytes(1000, 6));
  // A first byte of 0x12 is not a valid zlib header, so this stream fails before any inflation.
  badHeader[0] = 0x12;
  struct Row {
    const char* name;
    Bytes file;
    EntrySource source;
  };
  const auto n = [](const Bytes& b) { return std::int64_t(b.size()); };
  // The stored-bytes row reaches one byte past the file: the file ends 50 filler bytes after the
  // entry, and n + 51 goes one further. The remaining rows fail on a negative field alone.
  const std::vector<Row> rows = {
      {"damaged stream", stored, {100, Storage::Compressed, n(stored), 200000}},
      {"not a zlib stream", badHeader, {100, Storage::Compressed, n(badHeader), 1000}},
      {"stored bytes past the end of the file", stored, {100, Storage::Compressed, n(stored) + 51, 200000}},
      {"negative position", stored, {-1, Storage::Compressed, 10, 10}},
      {"negative stored size", stored, {100, Storage::Compressed, -10, 10}},
      {"negative raw size", stored, {100, Storage::Compressed, n(stored), -1}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const fs::path saver = fileWith(row.file);
    const fs::path out = dir() / "SSIMG.png";
    // An older file is planted under the output name in each row, to show that a failed call
    // leaves it untouched.
    writeBytes(out, bytesOf("older file"));
    takeTrace();
    EXPECT_FALSE(ExtractToFile(saver, out, row.source).ok);
    const auto trace = takeTrace();
    // A failure adds exactly one line after the first, and that line is "Baga :(".
    ASSERT_EQ(trace.size(), 2u);
    EXPECT_EQ(trace[1], "Baga :(");
    EXPECT_EQ(readBytes(out), bytesOf("older file"));
    // Only the older file and the saver remain, so no partial or temporary file survives the
    // failure.
    EXPECT_EQ(filesIn(dir()), (std::vector<std::string>{"SSIMG.png", "saver"}));
  }
}

// A zlib stream of `zeros` zero bytes, made a megabyte at a time.
Bytes deflatedZeros(std::int64_t zeros) {
  z_stream z{};
  EXPECT_EQ(deflateInit(&z, Z_BEST_COMPRESSION), Z_OK);
  // One zeroed megabyte is fed again and again, so building a 256 MiB stream never holds more than
  // a megabyte of input.
  const Bytes chunk(1 << 20, 0);
  Bytes out(1 << 16);
  Bytes stream;
  for (std::int64_t left = zeros;;) {
    const auto n = std::size_t(std::min<std::int64_t>(left, std::int64_t(chunk.size())));
    left -= std::int64_t(n);
    z.next_in = const_cast<Bytef*>(chunk.data());
    z.avail_in = uInt(n);
    // Z_FINISH goes only with the last chunk. With zeros = 0 the first pass has n = 0 and finishes
    // at once, giving a stream of no bytes.
    const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
    int rc;
    // The output is drained 64 KiB at a time; a full buffer (avail_out == 0) means deflate may
    // still have more to write.
    do {
      z.next_out = out.data();
      z.avail_out = uInt(out.size());
      rc = deflate(&z, flush);
      stream.insert(stream.end(), out.begin(), out.end() - z.avail_out);
    } while (z.avail_out == 0);
    // Only Z_FINISH can end in Z_STREAM_END; otherwise the next chunk is fed.
    if (rc == Z_STREAM_END) break;
  }
  deflateEnd(&z);
  return stream;
}

TEST_F(ExtractTest, ExtractionStopsAtTheDiskBudget) {
  // A bomb: 256 MiB of zeros in a stream of a few hundred kilobytes.
  const std::int64_t raw = std::int64_t(256) << 20;
  const Bytes bomb = deflatedZeros(raw);
  // Guards the premise that 256 MiB of zeros compresses into a stream under 400,000 bytes, so the
  // entry is tiny on disk but huge when inflated.
  ASSERT_LT(bomb.size(), 400000u);
  const fs::path saver = fileWith(bomb);
  const fs::path out = dir() / "SSIMG.jpg";
  const std::int64_t cap = std::int64_t(8) << 20;
  const EntrySource compressed{100, Storage::Compressed, std::int64_t(bomb.size()), raw};
  takeTrace();
  // The budget is {cap, free-space margin}: here 8 MiB with no margin.
  const ExtractResult r = ExtractToFile(saver, out, compressed, {cap, 0});
  EXPECT_FALSE(r.ok);
  // Output stops at the 8 MiB cap even though the entry claims 256 MiB.
  EXPECT_LE(r.bytesWritten, cap);
  EXPECT_EQ(takeTrace().back(), "Baga :(");
  EXPECT_EQ(filesIn(dir()), std::vector<std::string>{"saver"});  // the partial file is gone

  // Within the cap the same kind of entry comes out whole; a plain entry
  // larger than the cap is refused before anything is written.
  const Bytes small = deflatedZeros(1 << 20);
  const fs::path saver2 = fileWith(small);
  // One MiB of zeros fits under the 8 MiB cap and comes out at its full size.
  EXPECT_TRUE(ExtractToFile(saver2, out, {100, Storage::Compressed, std::int64_t(small.size()), 1 << 20}, {cap, 0}).ok);
  EXPECT_EQ(fs::file_size(out), std::uintmax_t(1) << 20);
  fs::remove(out);
  // A plain raw size of 2000 against a cap of 1000 is refused up front, so the output file is
  // never created.
  EXPECT_FALSE(ExtractToFile(saver2, out, {100, Storage::Plain, 0, 2000}, {1000, 0}).ok);
  EXPECT_FALSE(fs::exists(out));
  // The free space counts too: a margin larger than any disk leaves nothing.
  EXPECT_FALSE(ExtractToFile(saver2, out, {100, Storage::Plain, 0, 10}, {cap, std::int64_t(1) << 62}).ok);
  // extractionLimit gives how much may be written at a path: 0 once the required margin exceeds
  // the free space, and the cap itself when the disk has room.
  EXPECT_EQ(extractionLimit(out.string(), {cap, std::int64_t(1) << 62}), 0);
  EXPECT_EQ(extractionLimit(out.string(), {cap, 0}), cap);

  // A cancelled extraction (the show is ending) stops and leaves nothing.
  const std::atomic<bool> cancelled{true};
  // The cancel flag is already set before each call, so both the compressed and the plain path
  // must notice it and leave no output.
  for (const EntrySource& source : {compressed, EntrySource{100, Storage::Plain, 0, 1000}}) {
    EXPECT_FALSE(ExtractToFile(saver, out, source, {}, &cancelled).ok);
    EXPECT_FALSE(fs::exists(out));
  }
}

TEST_F(ExtractTest, PlainEntriesAreCopiedInWholeBlocks) {
  constexpr std::int64_t B = kCopyBlockSize;
  struct Row {
    std::int64_t rawSize;
    std::int64_t blocks;
  };
  // Worked: 3B fills 3 blocks, 3B + 1 needs 4 because a partial last block counts as one, and both
  // B − 1 and 1 take a single block.
  const std::vector<Row> rows = {{3 * B, 3}, {3 * B + 1, 4}, {B - 1, 1}, {1, 1}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.rawSize);
    const Bytes raw = sampleBytes(std::size_t(row.rawSize), 9);
    const fs::path saver = fileWith(raw);
    const fs::path out = dir() / "SSSND.wav";
    const ExtractResult r = ExtractToFile(saver, out, {100, Storage::Plain, 0, row.rawSize});
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.blocks, row.blocks);
    EXPECT_TRUE(readBytes(out) == raw);
    // The plain trace line carries the raw size as Size.
    EXPECT_EQ(takeTrace(), std::vector<std::string>{"Loading from file, Position=100, Size=" +
                                                    std::to_string(row.rawSize)});
  }
}

TEST_F(ExtractTest, KernelAndBufferedCopiesGiveTheSameBytesAndBlocks) {
  constexpr std::int64_t B = kCopyBlockSize;
  const Bytes raw = sampleBytes(std::size_t(2 * B + 17), 11);
  const fs::path saver = fileWith(raw);
  // The saver is opened once, and that one SaverFile serves every copy below.
  const SaverFile from(saver.string());
  for (BlockCopy how : {BlockCopy::Kernel, BlockCopy::Buffered}) {
    // The counts include 0 (no block at all) and 2B + 17, which is not a whole number of blocks.
    for (std::int64_t count : {std::int64_t(0), B, 2 * B, 2 * B + 17}) {
      SCOPED_TRACE(std::to_string(int(how)) + " " + std::to_string(count));
      const fs::path out = dir() / "copy";
      const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ASSERT_GE(fd, 0);
      // (count + B − 1) / B is the rounded-up block count: 2B + 17 gives 3, and 0 gives 0. Both
      // copy methods must agree on it.
      EXPECT_EQ(copyBlocks(from, 100, fd, count, how), (count + B - 1) / B);
      ::close(fd);
      EXPECT_TRUE(readBytes(out) == Bytes(raw.begin(), raw.begin() + count));
    }
  }
  // A block that cannot be read in full stops the copy with an error.
  const int fd = ::open((dir() / "short").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // Asks for 3B from offset 100, where the file holds only 2B + 17 entry bytes and 50 of filler,
  // so a block comes up short.
  EXPECT_THROW(copyBlocks(from, 100, fd, 3 * B, BlockCopy::Buffered), PayloadError);
  ::close(fd);
}

TEST_F(ExtractTest, PlainRawSizeZeroCopiesToTheEndOfTheFile) {
  const fs::path saver = fileWith(bytesOf("entry"));
  const fs::path out = dir() / "SSIMG.BMP";
  // With a plain raw size of 0 the copy runs to the end of the file.
  EXPECT_TRUE(ExtractToFile(saver, out, {100, Storage::Plain, 0, 0}).ok);
  Bytes expected = bytesOf("entry");
  // The copy ends with the 50 filler bytes that fileWith appends after the entry.
  expected.insert(expected.end(), 50, 0xDD);
  EXPECT_EQ(readBytes(out), expected);
}

TEST_F(ExtractTest, FailedPlainCopyIsSilentAndLeavesNothingOfItsOwn) {
  const fs::path saver = fileWith(bytesOf("entry"));
  struct Row {
    const char* name;
    std::string exe;
    EntrySource source;
  };
  // Worked for the first row: after offset 100 the file holds the 5-byte entry and 50 filler
  // bytes, 55 in all, so a raw size of 56 is one byte too many.
  const std::vector<Row> rows = {
      {"past the end of the file", saver, {100, Storage::Plain, 0, 56}},
      {"position past the end", saver, {1000, Storage::Plain, 0, 1}},
      {"negative position", saver, {-5, Storage::Plain, 0, 5}},
      {"negative raw size", saver, {100, Storage::Plain, 0, -5}},
      {"missing saver file", (dir() / "missing").string(), {0, Storage::Plain, 0, 5}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const fs::path out = dir() / "SSIMG.gif";
    writeBytes(out, bytesOf("older file"));
    takeTrace();
    EXPECT_FALSE(ExtractToFile(row.exe, out, row.source).ok);
    // A plain failure traces its loading line and nothing more, unlike the compressed path, which
    // adds "Baga :(".
    EXPECT_EQ(takeTrace().size(), 1u);  // the "Loading from file" line only
    EXPECT_EQ(readBytes(out), bytesOf("older file"));
    // The missing-saver row reads another path, but the saver written earlier in the test still
    // sits in the folder.
    EXPECT_EQ(filesIn(dir()), (std::vector<std::string>{"SSIMG.gif", "saver"}));
  }
}

TEST_F(ExtractTest, PlantedLinkIsReplacedNotFollowed) {
  const fs::path saver = fileWith(bytesOf("entry"));
  const fs::path victim = dir() / "victim";
  writeBytes(victim, bytesOf("precious"));
  const fs::path out = dir() / "SSIMG.jpg";
  // The output name is planted as a symlink to victim before each extraction.
  fs::create_symlink(victim, out);
  for (Storage storage : {Storage::Plain, Storage::Compressed}) {
    SCOPED_TRACE(int(storage));
    const Bytes entry = storage == Storage::Plain ? bytesOf("entry") : deflated(bytesOf("entry"));
    const fs::path s = fileWith(entry);
    EXPECT_TRUE(ExtractToFile(s, out, {100, storage, std::int64_t(entry.size()), 5}).ok);
    // Extraction replaces the link with a regular file rather than writing through it, so the
    // victim keeps its bytes.
    EXPECT_FALSE(fs::is_symlink(out));
    EXPECT_EQ(readBytes(out), bytesOf("entry"));
    EXPECT_EQ(readBytes(victim), bytesOf("precious"));
    struct stat st {};
    ASSERT_EQ(::stat(out.c_str(), &st), 0);
    // The new file is readable and writable by its owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    fs::remove(out);
    // The link is planted again for the next storage kind.
    fs::create_symlink(victim, out);
  }
}

TEST(WindowsDir, FollowsXdgDataHome) {
  const char* oldData = std::getenv("XDG_DATA_HOME");
  const char* oldHome = std::getenv("HOME");
  ::setenv("XDG_DATA_HOME", "/data/home/", 1);
  // A trailing slash in XDG_DATA_HOME does not produce a doubled separator.
  EXPECT_EQ(userDataFolder(), "/data/home/lanternslide");
  ::unsetenv("XDG_DATA_HOME");
  ::setenv("HOME", "/home/someone", 1);
  // Without XDG_DATA_HOME the folder falls back to HOME/.local/share.
  EXPECT_EQ(userDataFolder(), "/home/someone/.local/share/lanternslide");
  if (oldData) ::setenv("XDG_DATA_HOME", oldData, 1);
  if (oldHome) ::setenv("HOME", oldHome, 1); else ::unsetenv("HOME");
}

}  // namespace
}  // namespace lantern::payload
