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
#include "SaverMutator.h"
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
    // The same entries read where they lie, to their ends.
    const auto readWhole = [](std::unique_ptr<ByteSource> bytes) {
      if (bytes) (void)bytes->size();
      return bytes;
    };
    for (const ItemEntry& e : p.items) each([&] { return readWhole(files.open(e)); });
    for (const MaskEntry& e : p.masks) each([&] { return readWhole(files.open(e)); });
    if (files.hasBackPicture()) each([&] { return readWhole(files.openBackPicture()); });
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
    lantern::testing::SaverMutator mutator(readBytes(valid), seed);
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
