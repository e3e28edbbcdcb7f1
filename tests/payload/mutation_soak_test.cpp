// Damaged savers against the saver's read path: a seeded generator turns a
// small valid saver into a few hundred mutants (bit flips, byte runs, cuts at
// section boundaries, extreme counts and sizes, rewritten directory fields,
// swapped sections) and each one is read the way the saver's start-up reads
// it, every entry extracted as the show would. Each must end in a
// PayloadError or a normal read: no crash, no hang, and no file left in the
// temporary folder. A mutant that crashes the program stays in the test's
// folder as "mutant".
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <random>

#include "PayloadFixture.h"
#include "core/Random.h"
#include "payload/PayloadError.h"
#include "payload/PayloadFiles.h"
#include "payload/PayloadReader.h"
#include "payload/Sections.h"
#include "payload/TempDir.h"

namespace lantern::payload {
namespace {

using namespace testing;

SaverContent smallSaver() {
  SaverContent c;
  c.header.Seconds = 3;
  c.header.BackPictureExt = ".bmp";
  c.header.PlayOneRandom = true;
  c.extra[ExtraString::Title] = "Soak";
  c.extra[ExtraString::Effect] = std::string("\x01\x05", 2);
  c.preview.bytes = bytesOf("BMpreview");
  c.banner.bytes = bytesOf("banner");
  for (int i = 0; i < 3; ++i) {
    PackedItem item;
    item.entry.Ext = i == 0 ? ".jpg" : ".png";
    item.entry.Caption = "item " + std::to_string(i);
    item.entry.MaskIndex = i == 1 ? 0 : -1;
    item.data.bytes = sampleBytes(700 + 300 * std::size_t(i), std::uint32_t(i));
    item.storage = i == 2 ? Storage::Plain : Storage::Compressed;
    c.items.push_back(item);
  }
  PackedMask mask;
  mask.entry.Kind = 1;
  mask.data.bytes = bytesOf("mask bytes");
  c.masks = {mask};
  c.backPicture.bytes = sampleBytes(900, 9);
  for (int i = 0; i < 2; ++i) {
    PackedMelody melody;
    melody.entry.Ext = ".mid";
    melody.data.bytes = bytesOf("melody " + std::to_string(i));
    melody.storage = i == 1 ? Storage::Compressed : Storage::Plain;
    c.melodies.push_back(melody);
  }
  return c;
}

// Makes mutants of one valid saver.
class Mutator {
 public:
  Mutator(Bytes saver, std::uint32_t seed) : original_(std::move(saver)), rng_(seed) {
    const std::size_t at = original_.size() - kTrailerSize;
    header_ = parseHeader(std::span<const std::uint8_t, kHeaderSize>(original_.data() + at, kHeaderSize));
    layout_ = PayloadLayout::of(header_, std::int64_t(original_.size()));
  }

  Bytes next(std::string& what) {
    Bytes b = original_;
    switch (pick(6)) {
      case 0: {
        const int flips = 1 + pick(8);
        what = std::to_string(flips) + " bit flips";
        for (int i = 0; i < flips; ++i) b[nearTheEnd(b.size())] ^= std::uint8_t(1u << pick(8));
        break;
      }
      case 1: {
        const std::size_t at = nearTheEnd(b.size());
        const std::size_t n = std::min<std::size_t>(1 + pick(64), b.size() - at);
        const std::uint8_t value = std::array<std::uint8_t, 3>{0x00, 0xFF, std::uint8_t(pick(256))}[pick(3)];
        what = "run of " + std::to_string(n) + " bytes at " + std::to_string(at);
        std::fill_n(b.begin() + std::ptrdiff_t(at), n, value);
        break;
      }
      case 2: {
        // A section boundary, a few bytes either way: the file cut there, or
        // the bytes from there up to the header removed.
        const SectionSpan s = layout_[kAllSections[std::size_t(pick(int(kSectionCount)))]];
        const auto at = std::size_t(std::clamp<std::int64_t>(
            (pick(2) ? s.start : s.end()) + pick(9) - 4, 0, layout_.headerStart()));
        if (pick(2)) {
          what = "cut at " + std::to_string(at);
          b.resize(at);
        } else {
          what = "bytes from " + std::to_string(at) + " to the header removed";
          b.erase(b.begin() + std::ptrdiff_t(at), b.begin() + std::ptrdiff_t(layout_.headerStart()));
        }
        break;
      }
      case 3: {
        // One header count or size set to an extreme.
        PayloadHeader h = header_;
        std::int32_t* fields[] = {&h.PayloadSize, &h.ItemCount, &h.MelodyCount, &h.MaskCount,
                                  &h.ItemsSize, &h.BackPictureSize, &h.BackPictureRawSize, &h.MasksSize,
                                  &h.PreviewSize, &h.MusicSize, &h.ExtraDataSize, &h.BannerSize,
                                  &h.FlashControlSize};
        const int f = pick(int(std::size(fields)));
        *fields[f] = extreme(*fields[f]);
        what = "header field " + std::to_string(f) + " = " + std::to_string(*fields[f]);
        const auto hb = serialise(h);
        std::copy(hb.begin(), hb.end(), b.end() - std::ptrdiff_t(kTrailerSize));
        break;
      }
      case 4: {
        // A 32-bit field of a directory or the extra data (positions, sizes,
        // counts, string lengths) set to an extreme.
        const Section inside[] = {Section::Items, Section::Masks, Section::Music, Section::ExtraData};
        const SectionSpan s = layout_[inside[pick(4)]];
        if (s.size < 4) break;
        const auto at = std::size_t(s.start + 4 * pick(int(s.size / 4)));
        std::int32_t v = 0;
        std::memcpy(&v, b.data() + at, 4);
        v = extreme(v);
        std::memcpy(b.data() + at, &v, 4);
        what = "field at " + std::to_string(at) + " = " + std::to_string(v);
        break;
      }
      default: {
        // Two sections exchanged, the header unchanged.
        std::size_t x = std::size_t(pick(int(kSectionCount))), y = std::size_t(pick(int(kSectionCount)));
        if (x > y) std::swap(x, y);
        const SectionSpan a = layout_[kAllSections[x]], c = layout_[kAllSections[y]];
        what = "sections " + std::to_string(x) + " and " + std::to_string(y) + " swapped";
        if (x == y) break;
        Bytes swapped(b.begin(), b.begin() + a.start);
        swapped.insert(swapped.end(), b.begin() + c.start, b.begin() + c.end());
        swapped.insert(swapped.end(), b.begin() + a.end(), b.begin() + c.start);
        swapped.insert(swapped.end(), b.begin() + a.start, b.begin() + a.end());
        swapped.insert(swapped.end(), b.begin() + c.end(), b.end());
        b = std::move(swapped);
        break;
      }
    }
    return b;
  }

 private:
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  // Mostly the payload and the header, where the reader decides things.
  std::size_t nearTheEnd(std::size_t size) {
    const auto from = std::size_t(layout_.payloadStart());
    return pick(4) ? from + std::size_t(pick(int(size - from))) : std::size_t(pick(int(size)));
  }
  // Neighbours wrap as the stored 32-bit field would.
  std::int32_t extreme(std::int32_t v) {
    const auto u = std::uint32_t(v);
    const std::int32_t values[] = {-1, 0, 1, std::numeric_limits<std::int32_t>::max(),
                                   std::numeric_limits<std::int32_t>::min(), std::int32_t(original_.size()),
                                   std::int32_t(u + 1), std::int32_t(u - 1), std::int32_t(u * 2 + 1), 0x40000000};
    return values[pick(int(std::size(values)))];
  }

  Bytes original_;
  PayloadHeader header_;
  PayloadLayout layout_;
  std::mt19937 rng_;
};

enum class Outcome { Read, Refused };

// The saver's start-up read, every entry then extracted once as the show
// would; a refused entry (damaged stream, refused extension) is skipped.
Outcome readAsTheSaverDoes(const fs::path& saver) {
  try {
    PayloadReader reader(saver, ReadMode::Saver);
    reader.readTrailer();
    reader.readExtraData();
    reader.readDirectories();
    reader.beginBackground();
    {
      const PayloadFiles files(reader.payload(), reader.payload().tempDir);
      if (files.hasBackPicture()) (void)files.extractBackPicture();
    }
    reader.endBackground();
    Random random(7);
    reader.readMusic(reader.payload().header.PlayOneRandom, random);
    const Payload p = reader.take();
    const PayloadFiles files(p, p.tempDir);
    const auto each = [](auto extract) {
      try {
        (void)extract();
      } catch (const PayloadError&) {
      }
    };
    each([&] { return files.extractPreview(); });
    for (const ItemEntry& e : p.items) each([&] { return files.extract(e); });
    for (const MaskEntry& e : p.masks) each([&] { return files.extract(e); });
    for (const MelodyEntry& e : p.melodies) each([&] { return files.extract(e); });
    return Outcome::Read;
  } catch (const PayloadError&) {
    return Outcome::Refused;
  }
}

class MutationSoak : public PayloadTest {};

TEST_F(MutationSoak, DamagedSaversEndInACleanErrorOrANormalReadAndLeaveNoFile) {
  const fs::path valid = build(smallSaver());
  const fs::path mutant = dir() / "mutant";
  ::setenv("XDG_RUNTIME_DIR", dir().c_str(), 1);
  ::unsetenv("LANTERNSLIDE_TRACE");  // thousands of trace lines would only slow the soak
  resetTraceTarget();
  removeTempDir();
  ASSERT_EQ(readAsTheSaverDoes(valid), Outcome::Read);
  const fs::path temp = GetTempDir();

  int counts[2] = {0, 0};
  for (const std::uint32_t seed : {1u, 2u}) {
    Mutator mutator(readBytes(valid), seed);
    for (int i = 0; i < 200; ++i) {
      std::string what;
      writeBytes(mutant, mutator.next(what));
      SCOPED_TRACE("seed " + std::to_string(seed) + " mutant " + std::to_string(i) + ": " + what);
      ++counts[int(readAsTheSaverDoes(mutant))];
      ASSERT_TRUE(fs::is_empty(temp));
    }
  }
  // The generator makes both kinds: savers that still read and savers refused.
  EXPECT_GT(counts[int(Outcome::Read)], 20);
  EXPECT_GT(counts[int(Outcome::Refused)], 100);
  RecordProperty("read", counts[int(Outcome::Read)]);
  RecordProperty("refused", counts[int(Outcome::Refused)]);
  removeTempDir();
  ::unsetenv("XDG_RUNTIME_DIR");
}

}  // namespace
}  // namespace lantern::payload
