/*
 * Pins what each effect draws by running it between the built-in pictures with seed 1 and no
 * pacing. The repaint records are hashed into one 64-bit value, and the target picture is hashed
 * into a 32-bit value after each frame and after the run. pinnedCases lists the runs and
 * computeChecksum performs one. formatChecksum and parseChecksum turn a result into a table line
 * and back, and describeDifference compares a pinned result with a fresh one.
 */
#include "tools/fx/EffectChecksums.h"

#include <array>
#include <bit>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "tools/fx/BuiltInPictures.h"
#include "core/EffectTable.h"
#include "trans/EffectRunner.h"

namespace lantern::fx {
namespace {

constexpr std::array<Size, 3> kSizes = {{{119, 95}, {640, 480}, {1366, 768}}};
constexpr std::array<int, 2> kFrameCounts = {1, 6};

// Each step is a bijection of the state, so any single changed word changes
// the result; the finish spreads every bit over the digits printed.
struct Hasher {
  std::uint64_t h = 0x6A09E667F3BCC908u;
  // Mixes one word into the state: xor, multiply by an odd constant, then rotate by 31 bits.
  void add(std::uint64_t word) { h = std::rotl((h ^ word) * 0x9E3779B97F4A7C15u, 31); }
  [[nodiscard]] std::uint64_t finish() const {
    std::uint64_t z = h;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
  }
};

// Hashes width and height first, so equal pixel data in a different shape gives a different value.
// The pixels then go in two at a time as 64-bit words, and memcpy reads each pair without assuming
// 8-byte alignment.
std::uint32_t pictureChecksum(const Bitmap32& picture) {
  Hasher hash;
  hash.add(std::uint64_t(std::uint32_t(picture.width())) << 32 | std::uint32_t(picture.height()));
  const std::size_t count = picture.pixelCount();
  const Pixel* p = picture.bits();
  std::size_t i = 0;
  for (; i + 2 <= count; i += 2) {
    std::uint64_t pair;
    std::memcpy(&pair, p + i, sizeof pair);
    hash.add(pair);
  }
  // An odd count leaves one pixel, as with 119x95 = 11305 pixels.
  if (i < count) hash.add(p[i]);
  return std::uint32_t(hash.finish() >> 32);
}

void addRect(Hasher& hash, const Rect& r) {
  hash.add(std::uint64_t(std::uint32_t(r.left)) << 32 | std::uint32_t(r.top));
  hash.add(std::uint64_t(std::uint32_t(r.right)) << 32 | std::uint32_t(r.bottom));
}

bool parseSize(const std::string& text, Size& out) {
  return std::sscanf(text.c_str(), "%dx%d", &out.width, &out.height) == 2;
}

}  // namespace

// Effect-major, then size, then frame count, giving kEffectCount × 3 × 2 cases in table order.
std::vector<ChecksumCase> pinnedCases() {
  std::vector<ChecksumCase> cases;
  for (int effect = 1; effect <= kEffectCount; ++effect)
    for (Size size : kSizes)
      for (int frames : kFrameCounts) cases.push_back({effect, size, frames});
  return cases;
}

EffectChecksum computeChecksum(trans::EffectRunner& runner, const ChecksumCase& run) {
  Bitmap32 screen, newPicture;
  // The screen starts as the old picture, and the run redraws it in place.
  builtInPictures(run.size, screen, newPicture);
  EffectChecksum out{run, 0, {}};
  Hasher log;
  trans::EffectRunOptions options;
  options.effect = run.effect;
  options.frameCount = run.frames;
  options.pacing = trans::Pacing::None;
  options.seed = 1;
  options.onRepaint = [&log](const trans::RepaintRecord& r) {
    // The frame number is shifted left by 8 and or-ed with the repaint source, so one word carries
    // both.
    log.add(std::uint64_t(std::uint32_t(r.frame)) << 8 | std::uint64_t(r.source));
    addRect(log, r.sourceRect);
    addRect(log, r.destRect);
  };
  options.onFrameEnd = [&](int) { out.pictures.push_back(pictureChecksum(screen)); };
  runner.run(screen, newPicture, options);
  // This adds one checksum after the run to the one per frame, so pictures has frames + 1 entries.
  out.pictures.push_back(pictureChecksum(screen));
  out.log = log.finish();
  return out;
}

std::string formatChecksum(const EffectChecksum& c) {
  char head[96];
  std::snprintf(head, sizeof head, "%d %dx%d %d %016llx ", c.run.effect, c.run.size.width,
                c.run.size.height, c.run.frames, static_cast<unsigned long long>(c.log));
  std::string line = head;
  for (std::size_t i = 0; i < c.pictures.size(); ++i) {
    char digits[10];
    std::snprintf(digits, sizeof digits, "%s%08x", i ? "," : "", c.pictures[i]);
    line += digits;
  }
  return line;
}

// A '#' line fails at the first integer read. A log field that is not 16 digits, or a picture
// entry that is not 8, also gives nullopt.
std::optional<EffectChecksum> parseChecksum(const std::string& line) {
  std::istringstream in(line);
  EffectChecksum c;
  std::string size, log, pictures;
  if (!(in >> c.run.effect >> size >> c.run.frames >> log >> pictures)) return std::nullopt;
  if (!parseSize(size, c.run.size) || log.size() != 16) return std::nullopt;
  c.log = std::stoull(log, nullptr, 16);
  std::istringstream list(pictures);
  for (std::string item; std::getline(list, item, ',');) {
    if (item.size() != 8) return std::nullopt;
    c.pictures.push_back(std::uint32_t(std::stoul(item, nullptr, 16)));
  }
  return c;
}

std::string describeDifference(const EffectChecksum& expected, const EffectChecksum& actual) {
  const std::vector<std::uint32_t>& want = expected.pictures;
  const std::vector<std::uint32_t>& got = actual.pictures;
  // k ends as the length of the common prefix. Entries are frames 1..n and then the final picture,
  // so size − 1 is the frame count. For example, with 7 entries on each side first differing at
  // index 2, the text says "after frame 3"; if they differ only at index 6, it says "the final
  // one".
  std::size_t k = 0;
  while (k < want.size() && k < got.size() && want[k] == got[k]) ++k;
  std::ostringstream out;
  if (want.size() != got.size())
    out << "draws " << int(got.size()) - 1 << " frames, pinned " << int(want.size()) - 1 << "; ";
  if (k < want.size() || k < got.size()) {
    out << "first differing picture: ";
    if (k + 1 == want.size() && k + 1 == got.size())
      out << "the final one; ";
    else
      out << "after frame " << k + 1 << "; ";
  }
  if (expected.log != actual.log) out << "the repaint log differs; ";
  std::string text = out.str();
  // Drops the trailing "; " of the last part; the text stays empty when the checksums agree.
  if (!text.empty()) text.resize(text.size() - 2);
  return text;
}

std::string checksumTableHeader() {
  return "# Pinned checksums of every effect between lanternslide-fx's built-in pictures\n"
         "# (seed 1, no pacing). Regenerate after a deliberate change with\n"
         "#   lanternslide-fx --checksums > tests/tools/fx/effect_checksums.txt\n"
         "# EFFECT WxH FRAMES REPAINT-LOG PICTURE-AFTER-EACH-FRAME,...,FINAL-PICTURE\n";
}

}  // namespace lantern::fx
