/*
 * Reads a saver's payload from the end of its file in stages that fill one Payload. readTrailer
 * parses the header and the mark and derives the section layout. Every later stage uses that
 * layout to find the extra strings, the item and mask directories and the melody directory. Each
 * stage runs inside stage(), so a std::exception leaves as PayloadError. readPayload calls the
 * stages in order and stops early for Preview and Configuration; take() moves the Payload out.
 */
#include "payload/PayloadReader.h"

#include <array>
#include <exception>
#include <new>
#include <string>

#include "core/Trace.h"
#include "payload/ByteCodec.h"
#include "payload/PayloadError.h"
#include "payload/TempDir.h"

namespace lantern::payload {
namespace {

void traceWith(std::string_view label, std::string_view value) {
  std::string line(label);
  line += value;
  Trace(line);
}
void traceWith(std::string_view label, std::int64_t value) { traceWith(label, std::to_string(value)); }

// Any failure inside a stage is a failure of the read.
template <class F>
void stage(F&& f) {
  // A PayloadError passes unchanged, bad_alloc gets its own message, and any other std::exception
  // keeps its text as a PayloadError, so callers catch one type.
  try {
    f();
  } catch (const PayloadError&) {
    throw;
  } catch (const std::bad_alloc&) {
    throw PayloadError("out of memory while reading the payload");
  } catch (const std::exception& e) {
    throw PayloadError(e.what());
  }
}

// Each string is a two-byte length followed by that many bytes, read one after another into
// x.strings. limit is the header's start, so no string may reach into the trailer: the bytes 05 00
// and five more give a five-byte string and move pos by 7.
TSCVarSizeInfo readExtraStrings(const SaverFile& file, std::int64_t start, std::int64_t limit) {
  TSCVarSizeInfo x;
  std::int64_t pos = start;
  for (std::string& s : x.strings) {
    std::array<std::uint8_t, 2> len{};
    if (pos + 2 > limit) throw PayloadError("extra-data string length at " + std::to_string(pos) + " runs into the header");
    file.readAt(pos, len);
    pos += 2;
    // The low byte comes first: len {0x34, 0x12} gives n = 0x1234 = 4660.
    const std::size_t n = std::size_t(len[0]) | (std::size_t(len[1]) << 8);
    if (pos + std::int64_t(n) > limit)
      throw PayloadError("extra-data string of " + std::to_string(n) + " bytes at " + std::to_string(pos) +
                         " runs into the header");
    s.resize(n);
    file.readAt(pos, {reinterpret_cast<std::uint8_t*>(s.data()), n});
    pos += std::int64_t(n);
  }
  return x;
}

// Reads `count` fixed-size entries from the start of a section. The count is
// checked against the section's size first, so the directory never claims
// more memory than the file can hold.
template <class Entry, std::size_t Size, class OnEntry>
std::vector<Entry> readDirectory(const SaverFile& file, SectionSpan section, std::int32_t count,
                                 std::string_view what, Entry (*parse)(std::span<const std::uint8_t, Size>),
                                 OnEntry onEntry) {
  if (count < 0) throw PayloadError(std::string(what) + " count " + std::to_string(count) + " is negative");
  // The product is taken in 64 bits so a large count cannot overflow it; for example, 1000 entries
  // of 100 bytes need a section of at least 100000 bytes.
  if (std::int64_t(count) * std::int64_t(Size) > section.size)
    throw PayloadError(std::string(what) + " directory of " + std::to_string(count) + " entries overruns its section of " +
                       std::to_string(section.size) + " bytes");
  std::vector<Entry> out;
  out.reserve(std::size_t(count));
  std::array<std::uint8_t, Size> buf{};
  for (std::int32_t i = 0; i < count; ++i) {
    // Entries are packed back to back from the section's start, so entry i lies at start + i ×
    // Size.
    file.readAt(section.start + std::int64_t(i) * std::int64_t(Size), buf);
    out.push_back(parse(std::span<const std::uint8_t, Size>(buf)));
    // onEntry sees each entry as soon as it is parsed; the callers use it to trace their lines.
    onEntry(out.back());
  }
  return out;
}

void keepOneRandomMelody(Payload& p, Random& random) {
  // r is used as an index into melodies, so it must lie below MelodyCount; the entry drawn is
  // copied to slot 0 and the rest are dropped, so the header and the vector both say one.
  const int r = random.below(p.header.MelodyCount);
  p.melodies[0] = p.melodies[std::size_t(r)];
  p.melodies.resize(1);
  p.header.MelodyCount = 1;
}

}  // namespace

PayloadReader::PayloadReader(const std::string& exePath, ReadMode mode) : file_(exePath), mode_(mode) {
  p_.exePath = exePath;
}

void PayloadReader::readTrailer() {
  stage([&] {
    // Preview reads silently; every other mode traces its progress.
    const bool traced = mode_ != ReadMode::Preview;
    const std::int64_t length = file_.length();
    if (length < std::int64_t(kTrailerSize))
      throw PayloadError("file of " + std::to_string(length) + " bytes is too short to hold a payload");
    std::array<std::uint8_t, kTrailerSize> trailer{};
    // The trailer is the last kTrailerSize bytes of the file: the header first, then the mark.
    file_.readAt(length - std::int64_t(kTrailerSize), trailer);
    p_.header = parseHeader(std::span<const std::uint8_t, kHeaderSize>(trailer.data(), kHeaderSize));
    if (mode_ != ReadMode::Inspect)
      p_.header.ExeFileSize = static_cast<std::int32_t>(std::min<std::int64_t>(length, INT32_MAX));
    if (traced) traceWith("Data start at ", length - p_.header.PayloadSize);
    const PayloadMark mark =
        parseMark(std::span<const std::uint8_t, kMarkSize>(trailer.data() + kHeaderSize, kMarkSize));
    if (traced) Trace("Checking mark");
    // A file without the mark fails here, after the header is parsed but before any layout is
    // computed from it.
    if (!mark.valid()) throw PayloadError("no payload mark at the end of the file");
    p_.layout = PayloadLayout::of(p_.header, length);
    if (traced) Trace("Success");
  });
}

void PayloadReader::readExtraData() {
  stage([&] {
    Trace("Loading Extradata");
    p_.extra = readExtraStrings(file_, p_.layout[Section::ExtraData].start, p_.layout.headerStart());
    traceWith("ExtraData.Title=", p_.extra.Title());
    traceWith("ExtraData.F1link=", p_.extra.F1link());
    traceWith("ExtraData.Exitlink=", p_.extra.Exitlink());
    traceWith("ExtraData.Bannerlink=", p_.extra.Bannerlink());
    traceWith("ExtraData.Readme=", p_.extra.Readme());
    traceWith("ExtraData.Effect=", p_.extra.Effect());
    traceWith("Length(Effect)=", std::int64_t(p_.extra.Effect().size()));
    Trace("Success");
    traceWith("Data start at ", p_.layout.payloadStart());
  });
}

void PayloadReader::readDirectories() {
  stage([&] {
    // The temporary folder is fetched only in Saver mode and before the directories, so other
    // modes leave tempDir empty.
    if (mode_ == ReadMode::Saver) p_.tempDir = GetTempDir();
    Trace("Reading images");
    traceWith("Data start at ", p_.layout.payloadStart());
    p_.items = readDirectory(file_, p_.layout[Section::Items], p_.header.ItemCount, "item", &parseItemEntry,
                             [](const ItemEntry& e) {
                               traceWith("Ext = ", e.Ext);
                               traceWith("Start = ", e.Start);
                             });
    p_.masks = readDirectory(file_, p_.layout[Section::Masks], p_.header.MaskCount, "mask", &parseMaskEntry,
                             [](const MaskEntry& e) { traceWith("Mask Start = ", e.Start); });
    Trace("Success");
  });
}

void PayloadReader::beginBackground() { Trace("Reading background"); }

void PayloadReader::endBackground() { Trace("Success"); }

void PayloadReader::readMusic(bool playOneRandom, Random& random) {
  stage([&] {
    Trace("Reading music");
    p_.melodies = readDirectory(file_, p_.layout[Section::Music], p_.header.MelodyCount, "melody",
                                &parseMelodyEntry, [](const MelodyEntry&) {});
    // The melody list is cut only in Saver mode; Inspect keeps every melody as stored.
    if (mode_ == ReadMode::Saver && playOneRandom && p_.header.MelodyCount > 1) keepOneRandomMelody(p_, random);
    Trace("Success");
  });
}

Payload readPayload(const std::string& exePath, ReadMode mode, Random* random) {
  PayloadReader reader(exePath, mode);
  reader.readTrailer();
  if (mode == ReadMode::Preview) return reader.take();
  reader.readExtraData();
  if (mode == ReadMode::Configuration) return reader.take();
  reader.readDirectories();
  reader.beginBackground();
  reader.endBackground();
  // clockSeeded lives until the function returns, so random may point at it through readMusic.
  Random clockSeeded;
  if (!random) {
    clockSeeded.seedFromClock();
    random = &clockSeeded;
  }
  reader.readMusic(reader.payload().header.PlayOneRandom, *random);
  return reader.take();
}

}  // namespace lantern::payload
