#include "payload/PayloadReader.h"

#include <array>
#include <exception>
#include <new>
#include <string>

#include "core/Trace.h"
#include "payload/ByteCodec.h"
#include "payload/PayloadError.h"
#include "payload/SaverFile.h"
#include "payload/TempDir.h"

namespace lantern::payload {
namespace {

void traceWith(std::string_view label, std::string_view value) {
  std::string line(label);
  line += value;
  Trace(line);
}
void traceWith(std::string_view label, std::int64_t value) { traceWith(label, std::to_string(value)); }

TSCVarSizeInfo readExtraData(const SaverFile& file, std::int64_t start, std::int64_t limit) {
  TSCVarSizeInfo x;
  std::int64_t pos = start;
  for (std::string& s : x.strings) {
    std::array<std::uint8_t, 2> len{};
    if (pos + 2 > limit) throw PayloadError("extra-data string length at " + std::to_string(pos) + " runs into the header");
    file.readAt(pos, len);
    pos += 2;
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
  if (std::int64_t(count) * std::int64_t(Size) > section.size)
    throw PayloadError(std::string(what) + " directory of " + std::to_string(count) + " entries overruns its section of " +
                       std::to_string(section.size) + " bytes");
  std::vector<Entry> out;
  out.reserve(std::size_t(count));
  std::array<std::uint8_t, Size> buf{};
  for (std::int32_t i = 0; i < count; ++i) {
    file.readAt(section.start + std::int64_t(i) * std::int64_t(Size), buf);
    out.push_back(parse(std::span<const std::uint8_t, Size>(buf)));
    onEntry(out.back());
  }
  return out;
}

void keepOneRandomMelody(Payload& p, Random& random) {
  const int r = random.below(p.header.MelodyCount);
  p.melodies[0] = p.melodies[std::size_t(r)];
  p.melodies.resize(1);
  p.header.MelodyCount = 1;
}

void readAfterOpen(const SaverFile& file, Payload& p, ReadMode mode, const ReadSteps& steps) {
  const std::int64_t length = file.length();
  if (length < std::int64_t(kTrailerSize))
    throw PayloadError("file of " + std::to_string(length) + " bytes is too short to hold a payload");

  // Header and mark.
  std::array<std::uint8_t, kTrailerSize> trailer{};
  file.readAt(length - std::int64_t(kTrailerSize), trailer);
  p.header = parseHeader(std::span<const std::uint8_t, kHeaderSize>(trailer.data(), kHeaderSize));
  if (mode != ReadMode::Inspect)
    p.header.ExeFileSize = static_cast<std::int32_t>(std::min<std::int64_t>(length, INT32_MAX));
  const std::int64_t payloadStart = length - p.header.PayloadSize;
  traceWith("Data start at ", payloadStart);
  const PayloadMark mark = parseMark(std::span<const std::uint8_t, kMarkSize>(trailer.data() + kHeaderSize, kMarkSize));
  Trace("Checking mark");
  if (!mark.valid()) throw PayloadError("no payload mark at the end of the file");
  p.layout = PayloadLayout::of(p.header, length);
  Trace("Success");

  // Extra data.
  Trace("Loading Extradata");
  p.extra = readExtraData(file, p.layout[Section::ExtraData].start, p.layout.headerStart());
  traceWith("ExtraData.Title=", p.extra.Title());
  traceWith("ExtraData.F1link=", p.extra.F1link());
  traceWith("ExtraData.Exitlink=", p.extra.Exitlink());
  traceWith("ExtraData.Bannerlink=", p.extra.Bannerlink());
  traceWith("ExtraData.Readme=", p.extra.Readme());
  traceWith("ExtraData.Effect=", p.extra.Effect());
  traceWith("Length(Effect)=", std::int64_t(p.extra.Effect().size()));
  Trace("Success");
  traceWith("Data start at ", p.layout.payloadStart());

  if (mode != ReadMode::Inspect && steps.settings) steps.settings(p.header, p.extra);
  if (mode == ReadMode::Configuration) return;

  if (mode == ReadMode::Saver) {
    if (steps.backgroundColours) steps.backgroundColours(p);
    p.tempDir = GetTempDir();
  }
  Trace("Reading images");
  traceWith("Data start at ", p.layout.payloadStart());
  p.items = readDirectory(
      file, p.layout[Section::Items], p.header.ItemCount, "item", &parseItemEntry,
      [](const ItemEntry& e) {
        traceWith("Ext = ", e.Ext);
        traceWith("Start = ", e.Start);
      });
  p.masks = readDirectory(
      file, p.layout[Section::Masks], p.header.MaskCount, "mask", &parseMaskEntry,
      [](const MaskEntry& e) { traceWith("Mask Start = ", e.Start); });
  Trace("Success");

  Trace("Reading background");
  if (mode == ReadMode::Saver && steps.background) steps.background(p);
  Trace("Success");

  Trace("Reading music");
  p.melodies = readDirectory(
      file, p.layout[Section::Music], p.header.MelodyCount, "melody", &parseMelodyEntry,
      [](const MelodyEntry&) {});
  if (mode == ReadMode::Saver && p.header.PlayOneRandom && p.header.MelodyCount > 1) {
    if (steps.random) {
      keepOneRandomMelody(p, *steps.random);
    } else {
      Random random;
      random.seedFromClock();
      keepOneRandomMelody(p, random);
    }
  }
  Trace("Success");
}

}  // namespace

Payload readPayload(const std::string& exePath, ReadMode mode, const ReadSteps& steps) {
  const SaverFile file(exePath);  // PayloadOpenError passes through as it is
  Payload p;
  p.exePath = exePath;
  try {
    readAfterOpen(file, p, mode, steps);
  } catch (const PayloadError&) {
    throw;
  } catch (const std::bad_alloc&) {
    throw PayloadError("out of memory while reading the payload");
  } catch (const std::exception& e) {
    throw PayloadError(e.what());
  }
  return p;
}

}  // namespace lantern::payload
