// The vector column lookup against the plain loop, on rows of the widths and
// shrink factors where it changes path (whole vectors of 16, 32 and 64
// source pixels, a gather beyond), with odd widths, columns clamped to the
// row's last pixel and source rows that end right at a block's loads.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/ColumnGather.h"

namespace lantern {
namespace {

struct GatherCase {
  int inWidth;
  int count;
  double scale;  // source pixels per output pixel
  int offset;    // the first source column; columns past the row's end clamp to it
};

TEST(ColumnGather, FastMatchesPlain) {
  const GatherCase cases[] = {
      {1, 1, 1.0, 0},       {1, 37, 0.03, 0},     {7, 16, 0.44, 0},    {17, 17, 1.0, 0},
      {33, 31, 1.07, 0},    {1920, 1919, 1.0005, 0}, {1920, 1476, 1.3, 0}, {1920, 1011, 1.9, 0},
      {1920, 961, 1.998, 0}, {1920, 959, 2.002, 0}, {1921, 767, 2.5, 1},  {1920, 549, 3.5, 0},
      {1920, 481, 3.99, 0},  {1920, 479, 4.01, 0},  {1920, 449, 4.267, 0},  {1920, 320, 6.0, 0},  {1920, 121, 15.9, 0},
      {1920, 7, 274.0, 0},   {333, 250, 1.33, 200}, {64, 300, 0.21, 10},  {1000, 999, 1.01, 990},
      {50, 40, 1.7, 30},     {95, 47, 2.01, 0},
  };
  for (const GatherCase& c : cases) {
    // The row is copied into a buffer of its exact size, so that a load past
    // its end would be caught by the address sanitizer.
    std::vector<Pixel> row(std::size_t(c.inWidth));
    for (int x = 0; x < c.inWidth; ++x) row[std::size_t(x)] = 0xFF000000u | Pixel(x * 2654435761u >> 8);
    std::vector<int> columns(std::size_t(c.count));
    for (int i = 0; i < c.count; ++i)
      columns[std::size_t(i)] = std::min(c.offset + int((i + 0.5) * c.scale), c.inWidth - 1);
    std::vector<Pixel> fast(std::size_t(c.count) + 1, 0x12345678u), plain(fast);
    gatherColumns(fast.data(), row.data(), c.inWidth, columns.data(), c.count, GatherPath::Fast);
    gatherColumns(plain.data(), row.data(), c.inWidth, columns.data(), c.count, GatherPath::Plain);
    EXPECT_EQ(fast, plain) << "in " << c.inWidth << " count " << c.count << " scale " << c.scale;
    EXPECT_EQ(fast.back(), 0x12345678u) << "written past the row, count " << c.count;
  }
}

}  // namespace
}  // namespace lantern
