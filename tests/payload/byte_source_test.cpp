// Entries read where they lie: the same bytes and trace lines as an
// extraction to a file, reads at any position, a compressed entry inflated
// only as far as it is read and never past its cap, and nothing on disk.
#include <gtest/gtest.h>

#include <zlib.h>

#include "PayloadFixture.h"
#include "payload/ByteSource.h"
#include "payload/Extract.h"
#include "payload/PayloadError.h"

namespace lantern::payload {
namespace {

using namespace testing;

// The first `good` bytes of raw as a zlib stream flushed to a byte
// boundary, then a block of the reserved type: damage an inflate meets
// exactly there.
Bytes deflatedThenDamaged(const Bytes& raw, std::size_t good) {
  z_stream z{};
  EXPECT_EQ(deflateInit(&z, 6), Z_OK);
  Bytes out(compressBound(uLong(good)) + 64);
  z.next_in = const_cast<Bytef*>(raw.data());
  z.avail_in = uInt(good);
  z.next_out = out.data();
  z.avail_out = uInt(out.size());
  EXPECT_EQ(deflate(&z, Z_FULL_FLUSH), Z_OK);
  out.resize(out.size() - z.avail_out);
  deflateEnd(&z);
  out.push_back(0x07);  // final block, reserved type
  out.insert(out.end(), 100, 0x00);
  return out;
}

// Everything a source holds, read in uneven pieces from the end backwards.
Bytes readAll(ByteSource& s) {
  const std::int64_t n = s.size();
  Bytes out(static_cast<std::size_t>(n));
  for (std::int64_t end = n; end > 0;) {
    const std::int64_t at = std::max<std::int64_t>(0, end - 70001);
    EXPECT_EQ(s.readAt(at, {out.data() + at, std::size_t(end - at)}), std::size_t(end - at));
    end = at;
  }
  return out;
}

class ByteSourceTest : public PayloadTest {
 protected:
  [[nodiscard]] std::size_t filesIn() const {
    return std::size_t(std::distance(fs::directory_iterator(dir()), fs::directory_iterator()));
  }
};

TEST_F(ByteSourceTest, StoredAndCompressedEntriesGiveTheirBytesAndTraceLikeAnExtraction) {
  const Bytes raw = sampleBytes(1'300'000, 5);
  struct Row {
    Bytes stored;
    EntrySource source;
  };
  const Bytes packed = deflated(raw);
  const Row rows[] = {
      {raw, {100, Storage::Plain, 0, std::int64_t(raw.size())}},
      {packed, {100, Storage::Compressed, std::int64_t(packed.size()), std::int64_t(raw.size())}},
  };
  for (const Row& row : rows) {
    const fs::path saver = fileWith(row.stored);
    takeTrace();
    ASSERT_TRUE(ExtractToFile(saver, dir() / "out", row.source).ok);
    const std::vector<std::string> extractTrace = takeTrace();
    fs::remove(dir() / "out");

    const std::unique_ptr<ByteSource> s = openEntryBytes(saver, row.source);
    ASSERT_TRUE(s);
    EXPECT_EQ(takeTrace(), extractTrace);
    EXPECT_TRUE(s->holds(std::int64_t(raw.size())));
    EXPECT_FALSE(s->holds(std::int64_t(raw.size()) + 1));
    EXPECT_TRUE(readAll(*s) == raw);
    Bytes past(10);
    EXPECT_EQ(s->readAt(std::int64_t(raw.size()) - 3, past), 3u);  // fewer only at the end
    EXPECT_EQ(s->readAt(std::int64_t(raw.size()), past), 0u);
    EXPECT_EQ(filesIn(), 1u);  // the saver alone
  }
}

TEST_F(ByteSourceTest, ACompressedEntryInflatesOnlyAsFarAsItIsRead) {
  const Bytes raw = sampleBytes(8'000'000, 9);
  const Bytes packed = deflated(raw);
  InflatedBytes s(fileWith(packed), {100, Storage::Compressed, std::int64_t(packed.size()), std::int64_t(raw.size())},
                  ExtractBudget::kDefaultCap);
  Bytes head(1000);
  ASSERT_EQ(s.readAt(0, head), head.size());
  EXPECT_TRUE(std::equal(head.begin(), head.end(), raw.begin()));
  EXPECT_LE(s.held(), 1 << 20);
  EXPECT_EQ(s.size(), std::int64_t(raw.size()));
}

// An entry larger than the window: read backwards and forwards it gives its
// bytes, while memory holds about a window.
TEST_F(ByteSourceTest, AnEntryLargerThanTheWindowIsReadInAnyOrder) {
  const Bytes raw = sampleBytes(6'000'000, 2);
  const Bytes packed = deflated(raw);
  const std::int64_t window = 1 << 20;
  InflatedBytes s(fileWith(packed), {100, Storage::Compressed, std::int64_t(packed.size()), std::int64_t(raw.size())},
                  ExtractBudget::kDefaultCap, window);
  EXPECT_TRUE(readAll(s) == raw);  // from the end backwards, in pieces
  Bytes forward(raw.size());
  ASSERT_EQ(s.readAt(0, forward), raw.size());  // one read larger than the window
  EXPECT_TRUE(forward == raw);
  EXPECT_LE(s.held(), 2 * window);
}

// A reader that says it reads forward (after a look at the head, as a
// picture's size is read first) is served by a small window; going back
// still gives the right bytes.
TEST_F(ByteSourceTest, AForwardReaderIsServedByASmallWindow) {
  const Bytes raw = sampleBytes(12'000'000, 5);
  const Bytes packed = deflated(raw);
  InflatedBytes s(fileWith(packed), {100, Storage::Compressed, std::int64_t(packed.size()), std::int64_t(raw.size())},
                  ExtractBudget::kDefaultCap);
  Bytes block(64 * 1024);
  ASSERT_EQ(s.readAt(0, block), block.size());
  s.readsForward();
  std::int64_t most = 0;
  for (std::int64_t at = 0; at < std::int64_t(raw.size()); at += std::int64_t(block.size())) {
    const std::size_t n = s.readAt(at, block);
    ASSERT_TRUE(std::equal(block.begin(), block.begin() + std::ptrdiff_t(n), raw.begin() + at)) << at;
    most = std::max(most, s.held());
  }
  EXPECT_LE(most, InflatedBytes::kForwardWindow + (256 << 10));
  ASSERT_EQ(s.readAt(1000, block), block.size());
  EXPECT_TRUE(std::equal(block.begin(), block.end(), raw.begin() + 1000));
}

// A raw size larger than the stream ends with the stream; a smaller one cuts
// the bytes there; a stream that needs more than the cap fails once its
// bytes would pass it, and one that is damaged fails where the damage is
// read: "Baga :(", once.
TEST_F(ByteSourceTest, RawSizesThatLieCapsAndDamage) {
  const Bytes raw = sampleBytes(600'000, 3);
  const Bytes packed = deflated(raw);
  const auto stored = std::int64_t(packed.size());
  const fs::path saver = fileWith(packed);
  for (const std::int64_t claimed : {std::int64_t(2'000'000'000), std::int64_t(1000)}) {
    const std::unique_ptr<ByteSource> s = openEntryBytes(saver, {100, Storage::Compressed, stored, claimed});
    const auto n = std::size_t(std::min<std::int64_t>(claimed, std::int64_t(raw.size())));
    EXPECT_EQ(s->size(), std::int64_t(n));
    EXPECT_TRUE(readAll(*s) == Bytes(raw.begin(), raw.begin() + std::ptrdiff_t(n)));
  }

  takeTrace();
  const std::unique_ptr<ByteSource> capped =
      openEntryBytes(saver, {100, Storage::Compressed, stored, std::int64_t(raw.size())}, {100'000, 0});
  Bytes b(1000);
  EXPECT_EQ(capped->readAt(99'000, b), 1000u);  // inside the cap
  EXPECT_THROW((void)capped->readAt(99'500, b), PayloadError);
  EXPECT_THROW((void)capped->size(), PayloadError);
  EXPECT_EQ(takeTrace().back(), "Baga :(");

  const Bytes damaged = deflatedThenDamaged(raw, raw.size() / 2);
  const fs::path bad = fileWith(damaged);
  takeTrace();
  const std::unique_ptr<ByteSource> s =
      openEntryBytes(bad, {100, Storage::Compressed, std::int64_t(damaged.size()), std::int64_t(raw.size())});
  ASSERT_TRUE(s);
  EXPECT_EQ(s->readAt(0, b), 1000u);  // before the damage
  EXPECT_THROW((void)s->size(), PayloadError);
  EXPECT_THROW((void)s->readAt(std::int64_t(raw.size()) - 10, b), PayloadError);
  const std::vector<std::string> trace = takeTrace();
  ASSERT_EQ(trace.size(), 2u);
  EXPECT_EQ(trace[1], "Baga :(");
}

TEST_F(ByteSourceTest, EntriesOutsideTheFileAreNotOpened) {
  const fs::path saver = fileWith(sampleBytes(1000, 1));
  takeTrace();
  EXPECT_FALSE(openEntryBytes(saver, {100, Storage::Plain, 0, 5000}));
  EXPECT_FALSE(openEntryBytes(saver, {100, Storage::Compressed, 5000, 10}));
  EXPECT_FALSE(openEntryBytes(saver, {100, Storage::Compressed, 10, -1}));
  const std::vector<std::string> trace = takeTrace();
  ASSERT_EQ(trace.size(), 5u);  // a plain failure traces nothing more
  EXPECT_EQ(trace[2], "Baga :(");
  EXPECT_EQ(trace[4], "Baga :(");
  // A raw size of 0 on a plain entry reads to the end of the file.
  const std::unique_ptr<ByteSource> s = openEntryBytes(saver, {100, Storage::Plain, 0, 0});
  ASSERT_TRUE(s);
  EXPECT_EQ(s->size(), 1050);
}

TEST_F(ByteSourceTest, ACancelStopsTheInflation) {
  const Bytes raw = sampleBytes(2'000'000, 4);
  const Bytes packed = deflated(raw);
  InflatedBytes s(fileWith(packed), {100, Storage::Compressed, std::int64_t(packed.size()), std::int64_t(raw.size())},
                  ExtractBudget::kDefaultCap);
  const std::atomic<bool> cancelled{true};
  s.watch(&cancelled);
  EXPECT_THROW((void)s.size(), PayloadError);
  s.watch(nullptr);
  EXPECT_EQ(s.size(), std::int64_t(raw.size()));  // a cancel is no damage
}

}  // namespace
}  // namespace lantern::payload
