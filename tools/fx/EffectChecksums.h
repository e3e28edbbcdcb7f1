#pragma once
// Checksums that pin what every effect draws: for one effect, size and frame
// count, between the two built-in pictures (seed 1, no pacing), a checksum of
// the whole repaint log and one of the target's picture after every frame and
// after the final repaint. The table in tests/tools/fx/effect_checksums.txt is
// `lanternslide-fx --checksums`; one line per case:
//   EFFECT WxH FRAMES LOG PICTURE,PICTURE,...,FINAL
// LOG is 16 hex digits, each PICTURE 8.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/Rect.h"

namespace lantern::trans {
class EffectRunner;
}

namespace lantern::fx {

struct ChecksumCase {
  int effect = 1;
  Size size;
  int frames = 1;
  friend bool operator==(const ChecksumCase&, const ChecksumCase&) = default;
};

struct EffectChecksum {
  ChecksumCase run;
  std::uint64_t log = 0;
  std::vector<std::uint32_t> pictures;  // after frames 1..k, then after the final repaint
};

// Every effect 1..116 at each pinned size and frame count, in table order.
[[nodiscard]] std::vector<ChecksumCase> pinnedCases();

[[nodiscard]] EffectChecksum computeChecksum(trans::EffectRunner& runner, const ChecksumCase& run);

[[nodiscard]] std::string formatChecksum(const EffectChecksum& c);
// nullopt for a line that is not a checksum line (comments start with '#').
[[nodiscard]] std::optional<EffectChecksum> parseChecksum(const std::string& line);

// Where two checksums of one case part; empty when they agree. Names the
// first picture that differs ("frame K" or "the final picture").
[[nodiscard]] std::string describeDifference(const EffectChecksum& expected,
                                             const EffectChecksum& actual);

// The comment lines that head the table.
[[nodiscard]] std::string checksumTableHeader();

}  // namespace lantern::fx
