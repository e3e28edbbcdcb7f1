// The scan converter against an exact per-pixel winding count.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "core/ScanConverter.h"

namespace lantern {
namespace {

// Non-zero winding at the centre of pixel (x, y), from cross products in
// doubled coordinates; a centre on an edge counts when the inside lies to its
// right.
bool inside(const std::vector<Point>& pts, int x, int y) {
  const __int128 px = 2 * std::int64_t(x) + 1, py = 2 * std::int64_t(y) + 1;
  int winding = 0;
  for (std::size_t k = 0; k < pts.size(); ++k) {
    const Point a = pts[k], b = pts[(k + 1) % pts.size()];
    const __int128 ax = 2 * std::int64_t(a.x), ay = 2 * std::int64_t(a.y);
    const __int128 bx = 2 * std::int64_t(b.x), by = 2 * std::int64_t(b.y);
    if (ay == by || py < std::min(ay, by) || py >= std::max(ay, by)) continue;
    const __int128 cross = (px - ax) * (by - ay) - (py - ay) * (bx - ax);
    if (by > ay ? cross >= 0 : cross <= 0) winding += by > ay ? 1 : -1;
  }
  return winding != 0;
}

struct Row {
  int y;
  std::vector<Span> spans;
  friend bool operator==(const Row&, const Row&) = default;
};

std::vector<Row> scanAll(ScanConverter& scan, const std::vector<Point>& pts, int clipTop,
                         int clipBottom) {
  scan.start(pts, clipTop, clipBottom);
  std::vector<Row> rows;
  while (!scan.done()) {
    const int y = scan.row();
    const auto spans = scan.nextRow();
    if (!spans.empty()) rows.push_back({y, {spans.begin(), spans.end()}});
  }
  return rows;
}

// The same through scanRest, which walks runs of rows between edge changes.
std::vector<Row> scanAllAtOnce(ScanConverter& scan, const std::vector<Point>& pts, int clipTop,
                               int clipBottom) {
  scan.start(pts, clipTop, clipBottom);
  std::vector<Row> rows;
  scan.scanRest([&](int y, Span s) {
    if (rows.empty() || rows.back().y != y) rows.push_back({y, {}});
    rows.back().spans.push_back(s);
  });
  return rows;
}

std::vector<Point> randomPolygon(std::mt19937& rng, int xRange, int yRange) {
  std::uniform_int_distribution<int> x(-xRange, xRange), y(-yRange, yRange);
  std::vector<Point> pts(3 + rng() % 4);  // triangles up to self-crossing hexagons
  for (Point& p : pts) p = {x(rng), y(rng)};
  return pts;
}

TEST(ScanConverter, SpansMatchTheWindingCountOnSteepAndFlatEdges) {
  // Wide x ranges make long steps per row, so a drifting crossing would show
  // at the span ends; the middle of every span and gap is checked as well.
  std::mt19937 rng(11);
  ScanConverter scan;
  for (int round = 0; round < 300; ++round) {
    const int xRange = round % 3 == 0 ? 40 : round % 3 == 1 ? 5000 : 20000000;
    const std::vector<Point> pts = randomPolygon(rng, xRange, 300);
    const std::vector<Row> rows = scanAll(scan, pts, -1000, 1000);
    ASSERT_EQ(scanAllAtOnce(scan, pts, -1000, 1000), rows) << "round " << round;
    int lastY = INT32_MIN;
    for (const Row& row : rows) {
      ASSERT_GT(row.y, lastY);
      lastY = row.y;
      int gapStart = row.spans.front().left - 3;
      for (const Span& s : row.spans) {
        ASSERT_LT(gapStart, s.left) << "spans out of order or touching, row " << row.y;
        for (int x : {gapStart, gapStart + (s.left - gapStart) / 2, s.left - 1})
          ASSERT_FALSE(inside(pts, x, row.y)) << "round " << round << " at " << x << "," << row.y;
        for (int x : {s.left, s.left + (s.right - s.left) / 2, s.right - 1})
          ASSERT_TRUE(inside(pts, x, row.y)) << "round " << round << " at " << x << "," << row.y;
        gapStart = s.right;
      }
      ASSERT_FALSE(inside(pts, gapStart, row.y));
    }
    // No row is left out: walk a column next to each corner.
    for (const Point& p : pts)
      for (int y = -310; y < 310; ++y) {
        if (!inside(pts, p.x, y)) continue;
        const auto row =
            std::find_if(rows.begin(), rows.end(), [&](const Row& r) { return r.y == y; });
        ASSERT_NE(row, rows.end()) << "round " << round << " row " << y;
      }
  }
}

TEST(ScanConverter, ClippedRowsAreTheRowsOfTheWholeScan) {
  std::mt19937 rng(12);
  ScanConverter scan;
  for (int round = 0; round < 200; ++round) {
    const std::vector<Point> pts = randomPolygon(rng, 3000, 200);
    const std::vector<Row> all = scanAll(scan, pts, INT32_MIN, INT32_MAX);
    const int top = int(rng() % 500) - 250, bottom = top + int(rng() % 300);
    std::vector<Row> want;
    for (const Row& r : all)
      if (r.y >= top && r.y < bottom) want.push_back(r);
    EXPECT_EQ(scanAll(scan, pts, top, bottom), want) << "round " << round;
    EXPECT_EQ(scanAllAtOnce(scan, pts, top, bottom), want) << "round " << round;
  }
}

TEST(ScanConverter, AnEdgeSharedInEitherDirectionSplitsEveryRowExactly) {
  // Two quadrilaterals on either side of one slanted edge, that edge given in
  // opposite directions: on every row one ends where the other begins.
  struct Case {
    Point a, b;
  };
  const Case cases[] = {{{400, 300}, {0, 259}},
                        {{683, 384}, {0, 3}},
                        {{840, 525}, {1680, 1046}},
                        {{-7, -1000003}, {13, 999999}},
                        {{0, 0}, {16777215, 999}}};
  ScanConverter left, right;
  for (const Case& c : cases) {
    const int farLeft = std::min(c.a.x, c.b.x) - 5000, farRight = std::max(c.a.x, c.b.x) + 5000;
    const Point l[4] = {c.a, c.b, {farLeft, c.b.y}, {farLeft, c.a.y}};
    const Point r[4] = {c.a, {farRight, c.a.y}, {farRight, c.b.y}, c.b};
    const int top = std::min(c.a.y, c.b.y), bottom = std::max(c.a.y, c.b.y);
    left.start(l, top, std::min(bottom, top + 5000));
    right.start(r, top, std::min(bottom, top + 5000));
    while (!left.done()) {
      ASSERT_EQ(left.row(), right.row());
      const auto ls = left.nextRow();
      const auto rs = right.nextRow();
      ASSERT_EQ(ls.size(), 1u);
      ASSERT_EQ(rs.size(), 1u);
      ASSERT_EQ(ls[0].right, rs[0].left) << c.a.x << "," << c.a.y << " row " << left.row() - 1;
    }
    EXPECT_TRUE(right.done());
  }
}

TEST(ScanConverter, DegenerateAndHugePolygons) {
  ScanConverter scan;
  // Fewer than three corners, all corners on one line, all on one row: nothing.
  for (const std::vector<Point>& pts : std::vector<std::vector<Point>>{
           {}, {{0, 0}, {5, 5}}, {{0, 0}, {5, 5}, {10, 10}}, {{0, 3}, {9, 3}, {4, 3}}})
    EXPECT_TRUE(scanAll(scan, pts, -100, 100).empty());
  // Corners far beyond 2^27 are pulled in; the scan stays bounded.
  const std::vector<Point> huge{{-2000000000, 0}, {2000000000, 0}, {0, 2000000000}};
  const std::vector<Row> rows = scanAll(scan, huge, 0, 2);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].spans,
            (std::vector<Span>{{-ScanConverter::kCoordLimit, ScanConverter::kCoordLimit - 1}}));
}

}  // namespace
}  // namespace lantern
