// Every effect at the pinned sizes and frame counts draws exactly what the
// table says: the repaint log and the picture after every frame. A deliberate
// change to an effect is a regenerated table (see the table's head).
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <tuple>

#include "tools/fx/EffectChecksums.h"
#include "core/EffectTable.h"
#include "trans/EffectRunner.h"

namespace lantern {

// Test names show a size as WxH.
void PrintTo(Size s, std::ostream* out) { *out << s.width << 'x' << s.height; }

namespace fx {
namespace {

using Key = std::tuple<int, int, int, int>;  // effect, width, height, frames

Key keyOf(const ChecksumCase& c) { return {c.effect, c.size.width, c.size.height, c.frames}; }

std::map<Key, EffectChecksum> readTable() {
  std::map<Key, EffectChecksum> table;
  std::ifstream in(LS_EFFECT_CHECKSUMS);
  EXPECT_TRUE(in) << "cannot read " << LS_EFFECT_CHECKSUMS;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    const auto c = parseChecksum(line);
    EXPECT_TRUE(c) << "not a checksum line: " << line;
    if (c) table.emplace(keyOf(c->run), *c);
  }
  return table;
}

// One test per pinned size, so the sizes run side by side.
class PinnedEffects : public ::testing::TestWithParam<Size> {};

TEST_P(PinnedEffects, DrawWhatTheTableSays) {
  const std::map<Key, EffectChecksum> table = readTable();
  trans::EffectRunner runner;
  int compared = 0;
  for (const ChecksumCase& c : pinnedCases()) {
    if (c.size != GetParam()) continue;
    const std::string what = "effect " + std::to_string(c.effect) + " (" +
                             std::string(effectName(c.effect)) + ") at " +
                             std::to_string(c.size.width) + "x" + std::to_string(c.size.height) +
                             ", frame count " + std::to_string(c.frames);
    const auto pinned = table.find(keyOf(c));
    if (pinned == table.end()) {
      ADD_FAILURE() << what << ": no line in the table";
      continue;
    }
    const EffectChecksum actual = computeChecksum(runner, c);
    const std::string difference = describeDifference(pinned->second, actual);
    if (!difference.empty())
      ADD_FAILURE() << what << ": " << difference << "\n  now: " << formatChecksum(actual);
    ++compared;
  }
  EXPECT_EQ(compared, kEffectCount * 2);
}

INSTANTIATE_TEST_SUITE_P(Sizes, PinnedEffects,
                         ::testing::Values(Size{119, 95}, Size{640, 480}, Size{1366, 768}),
                         [](const auto& info) {
                           return std::to_string(info.param.width) + "x" +
                                  std::to_string(info.param.height);
                         });

TEST(EffectChecksums, NameTheFirstDifference) {
  EffectChecksum pinned{{7, {8, 8}, 2}, 1, {10, 20, 30}};
  EffectChecksum same = pinned;
  EXPECT_EQ(describeDifference(pinned, same), "");
  EffectChecksum second = pinned;
  second.pictures[1] = 21;
  EXPECT_EQ(describeDifference(pinned, second), "first differing picture: after frame 2");
  EffectChecksum last = pinned;
  last.pictures[2] = 31;
  last.log = 2;
  EXPECT_EQ(describeDifference(pinned, last),
            "first differing picture: the final one; the repaint log differs");
  EffectChecksum longer = pinned;
  longer.pictures = {10, 20, 25, 30};
  EXPECT_EQ(describeDifference(pinned, longer),
            "draws 3 frames, pinned 2; first differing picture: after frame 3");
  // A line reads back as it was written.
  const auto parsed = parseChecksum(formatChecksum(last));
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->run, last.run);
  EXPECT_EQ(parsed->log, last.log);
  EXPECT_EQ(parsed->pictures, last.pictures);
}

}  // namespace
}  // namespace fx
}  // namespace lantern
