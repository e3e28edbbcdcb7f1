/*
 * RandomEffect picks one byte of a selection string at random and returns it as an unsigned
 * number, so a byte of 200 yields 200. An empty selection yields 0.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "trans/RandomEffect.h"

namespace lantern::trans {
namespace {

TEST(RandomEffect, DrawsBytesOfTheSelectionAsUnsignedNumbers) {
  Random random(5);
  EXPECT_EQ(RandomEffect("", random), 0);
  EXPECT_EQ(RandomEffect(std::string(1, char(200)), random), 200);  // not -56
  const std::string selection = {char(1), char(14), char(116), char(255)};
  std::map<int, int> seen;
  // With 4000 draws over 4 bytes, each gets about 1000, and the 850 floor allows for chance
  // variation.
  for (int i = 0; i < 4000; ++i) ++seen[RandomEffect(selection, random)];
  ASSERT_EQ(seen.size(), 4u);
  for (auto [effect, count] : seen) {
    EXPECT_NE(selection.find(char(effect)), std::string::npos);
    EXPECT_GT(count, 850);  // each position about a quarter of the draws
  }
}

}  // namespace
}  // namespace lantern::trans
