// The effect table against the engine: every row names a row its family has,
// and each family has no rows beyond the table's.
#include <gtest/gtest.h>

#include "EffectHarness.h"
#include "core/EffectTable.h"

namespace lantern::trans {
namespace {

// Effect numbers 1 through 116 have names and rows; 0 and 117 sit just outside that range and give
// an empty name and a null row. Numbers 89 and 90 share one name.
TEST(EffectTable, NamesAndNumbers) {
  EXPECT_EQ(effectName(1), "Slide From Up Left");
  EXPECT_EQ(effectName(64), "Download From Up");
  EXPECT_EQ(effectName(89), effectName(90));
  EXPECT_EQ(effectName(116), "Fade To Black");
  EXPECT_TRUE(effectName(0).empty());
  EXPECT_TRUE(effectName(117).empty());
  EXPECT_EQ(effectRow(0), nullptr);
  EXPECT_EQ(effectRow(117), nullptr);
}

struct RowRun {
  int frames = 0;
  std::size_t repaints = 0;
};

// Runs one family row on a fresh 48 x 36 harness with an all-white picture and a frame count of 4.
// It returns the frames the context drew and the repaints the harness recorded.
RowRun runRow(EffectFamily family, int row) {
  testing::EffectHarness h(48, 36);
  const Bitmap32 picture(48, 36, 0xFFFFFFFF);
  auto ctx = h.makeContext(picture, 4);
  runFamilyRow(ctx, family, row);
  return {ctx.framesDrawn(), h.repaints.size()};
}

TEST(EffectTable, EveryRowIsARowOfItsFamily) {
  int rows = 0;
  for (const EffectRow& row : kEffectTable) {
    SCOPED_TRACE(::testing::Message() << "effect " << row.number << " " << row.name << " ("
                                      << effectFamilyName(row.family) << " " << row.familyRow
                                      << ")");
    // The lookup must return this very table entry (the same address), not an equal copy.
    EXPECT_EQ(effectRow(row.number), &row);
    EXPECT_EQ(effectName(row.number), row.name);
    // ASSERT ends this entry before runRow would be given a row past the family's count.
    ASSERT_LE(row.familyRow, familyRowCount(row.family));
    const RowRun run = runRow(row.family, row.familyRow);
    EXPECT_GT(run.frames, 0);
    EXPECT_GT(run.repaints, 0u);
    ++rows;
  }
  // Counting the loop's entries checks the table holds exactly kEffectCount rows.
  EXPECT_EQ(rows, kEffectCount);
}

TEST(EffectTable, FamiliesHaveNoRowsBeyondTheTable) {
  int total = 0;
  for (int f = 0; f < kEffectFamilyCount; ++f) {
    const auto family = EffectFamily(f);
    SCOPED_TRACE(effectFamilyName(family));
    EXPECT_FALSE(effectFamilyName(family).empty());
    const int count = familyRowCount(family);
    EXPECT_GT(count, 0);
    total += count;
    // Rows 0 and count + 1 lie just outside the valid rows 1..count, so both must draw no frame
    // and ask for no repaint.
    for (int row : {0, count + 1}) {
      const RowRun run = runRow(family, row);
      EXPECT_EQ(run.frames, 0) << "row " << row;
      EXPECT_EQ(run.repaints, 0u) << "row " << row;
    }
  }
  // The families' row counts must sum to the number of table entries.
  EXPECT_EQ(total, kEffectCount);
}

}  // namespace
}  // namespace lantern::trans
