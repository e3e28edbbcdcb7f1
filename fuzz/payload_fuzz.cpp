// The payload reader on a whole saver file: the saver's start-up stages in
// order, then every entry extracted as the show extracts it (items, masks,
// melodies, the preview and the background picture). A damaged saver must
// end in a PayloadError or a normal read.
#include <cstdint>
#include <cstdlib>

#include "FuzzFile.h"
#include "core/Random.h"
#include "payload/PayloadError.h"
#include "payload/PayloadFiles.h"
#include "payload/PayloadReader.h"

using namespace lantern;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::isolateRuns();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string saver = fuzz::writeInput("saver", data, size);
  try {
    payload::PayloadReader reader(saver, payload::ReadMode::Saver);
    reader.readTrailer();
    reader.readExtraData();
    reader.readDirectories();
    reader.beginBackground();
    reader.endBackground();
    Random random(1);
    reader.readMusic(reader.payload().header.PlayOneRandom, random);
    const payload::Payload p = reader.take();
    payload::PayloadFiles files(p, p.tempDir);
    // Small entries keep the runs quick; the budget path is exercised too.
    files.setBudget({.cap = 1 << 20});
    const auto each = [](auto extract) {
      try {
        (void)extract();
      } catch (const payload::PayloadError&) {
        // A refused extension: the show skips the entry.
      }
    };
    each([&] { return files.extractPreview(); });
    each([&] { return files.extractBackPicture(); });
    for (const payload::ItemEntry& e : p.items) each([&] { return files.extract(e); });
    for (const payload::MaskEntry& e : p.masks) each([&] { return files.extract(e); });
    for (const payload::MelodyEntry& e : p.melodies) each([&] { return files.extract(e); });
  } catch (const payload::PayloadError&) {
  }
  return 0;
}
