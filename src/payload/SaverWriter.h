#pragma once
// Building a saver: the engine file followed by a payload, written in the
// section order the reader expects, with every size, count and Start filled in
// from what was actually written. Entry data stream from their files (or from
// memory); compressed entries are deflated on the way as zlib streams
// (header 0x78 0x9C), so memory stays flat whatever the files weigh.
//
// The saver is written to a new file beside `outPath` and renamed into place
// on success (mode 0755); on failure writeSaver throws PayloadError and no
// file of the call remains. A writer killed midway leaves its new file,
// unlocked (LeftoverFiles.h).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "payload/EntrySource.h"
#include "payload/Records.h"

namespace lantern::payload {

// The bytes of one entry: a file (its first `length` bytes when length is
// not negative), or bytes in memory when `file` is empty.
struct EntryData {
  std::filesystem::path file;
  std::vector<std::uint8_t> bytes;
  std::int64_t length = -1;
};

struct PackedItem {
  ItemEntry entry;  // Start, RawSize and StoredSize are filled in by the writer
  EntryData data;
  Storage storage = Storage::Compressed;
};
struct PackedMask {
  MaskEntry entry;
  EntryData data;
  Storage storage = Storage::Compressed;
};
struct PackedMelody {
  MelodyEntry entry;
  EntryData data;
  Storage storage = Storage::Compressed;
};

struct SaverContent {
  PayloadHeader header;  // settings and flags; sizes and counts are filled in
  TSCVarSizeInfo extra;
  EntryData flashControl;  // empty: no section
  EntryData preview;
  EntryData banner;
  std::vector<PackedItem> items;
  std::vector<PackedMask> masks;
  EntryData backPicture;  // always deflated; header.BackPictureExt names its type
  std::vector<PackedMelody> melodies;
};

// What was written: the final header (as the file holds it) and entries.
struct WrittenSaver {
  PayloadHeader header;
  std::vector<ItemEntry> items;
  std::vector<MaskEntry> masks;
  std::vector<MelodyEntry> melodies;
};

// Told after every block read from the inputs: the bytes read so far and the
// entries (engine and sections included) finished so far.
using WriteProgress = std::function<void(std::int64_t bytesRead, int entriesDone)>;

// `engine` is the engine file, or the engine part of a saver (its length).
WrittenSaver writeSaver(const EntryData& engine, const SaverContent& content, const std::filesystem::path& outPath,
                        const WriteProgress& progress = {});
inline WrittenSaver writeSaver(const std::filesystem::path& enginePath, const SaverContent& content,
                               const std::filesystem::path& outPath) {
  return writeSaver(EntryData{enginePath, {}}, content, outPath);
}

}  // namespace lantern::payload
