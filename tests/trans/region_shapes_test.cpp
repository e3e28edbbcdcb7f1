// Rasterisation of region shapes against independent per-pixel predicates,
// and the set operations against per-pixel booleans.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "trans/Region.h"

namespace lantern::trans {
namespace {

using PixelTest = std::function<bool(int x, int y)>;

// Every pixel of window agrees with the predicate, and nothing outside it is set.
void expectPixels(const Region& r, Rect window, const PixelTest& inside, const char* what) {
  std::int64_t count = 0;
  for (int y = window.top; y < window.bottom; ++y) {
    for (int x = window.left; x < window.right; ++x) {
      const bool want = inside(x, y);
      count += want;
      ASSERT_EQ(r.contains({x, y}), want) << what << " at " << x << "," << y;
    }
  }
  EXPECT_EQ(r.area(), count) << what << ": pixels outside the window";
}

// Spans sorted, non-empty, neither touching nor overlapping; edge rows used.
void expectWellFormed(const Region& r) {
  if (r.isEmpty()) return;
  EXPECT_FALSE(r.row(r.top()).empty());
  EXPECT_FALSE(r.row(r.bottom() - 1).empty());
  for (int y = r.top(); y < r.bottom(); ++y) {
    int lastRight = INT32_MIN;
    for (const Span& s : r.row(y)) {
      EXPECT_LT(s.left, s.right);
      EXPECT_GT(s.left, lastRight);
      lastRight = s.right;
    }
  }
}

Region build(Rect bounds, const std::function<void(RegionBuilder&)>& add) {
  RegionBuilder b(bounds);
  add(b);
  Region r;
  b.buildInto(r);
  expectWellFormed(r);
  return r;
}

// Inside the ellipse inscribed in box, by pixel centre, in doubled coordinates:
// ((2x + 1 - (l + r)) / (r - l))^2 + ((2y + 1 - (t + b)) / (b - t))^2 <= 1.
bool inEllipse(Rect box, int x, int y) {
  const __int128 w = box.width(), h = box.height();
  if (w <= 0 || h <= 0) return false;
  const __int128 dx = 2 * x + 1 - (box.left + box.right), dy = 2 * y + 1 - (box.top + box.bottom);
  return dx * dx * h * h + dy * dy * w * w <= w * w * h * h;
}

// Rounded rectangle as the union of its cross and four corner ellipses.
bool inRoundRect(Rect r, int ew, int eh, int x, int y) {
  r = r.normalized();
  ew = std::min(std::abs(ew), r.width());
  eh = std::min(std::abs(eh), r.height());
  if (!r.contains({x, y})) return false;
  if (ew == 0 || eh == 0) return true;
  const int px = 2 * x + 1, py = 2 * y + 1;
  if ((px >= 2 * r.left + ew && px <= 2 * r.right - ew) ||
      (py >= 2 * r.top + eh && py <= 2 * r.bottom - eh))
    return true;
  for (int cxLeft : {r.left, r.right - ew})
    for (int cyTop : {r.top, r.bottom - eh})
      if (inEllipse({cxLeft, cyTop, cxLeft + ew, cyTop + eh}, x, y)) return true;
  return false;
}

// Non-zero winding at the pixel centre, counting the edges that cross the
// centre's row at or left of it (exact, with cross products): a centre on an
// edge is inside when the inside lies to its right.
bool inPolygon(const std::vector<Point>& pts, int x, int y) {
  const std::int64_t px = 2 * x + 1, py = 2 * y + 1;
  int winding = 0;
  for (std::size_t k = 0; k < pts.size(); ++k) {
    const Point a = pts[k], b = pts[(k + 1) % pts.size()];
    const std::int64_t ay = 2 * a.y, by = 2 * b.y, ax = 2 * a.x, bx = 2 * b.x;
    if (ay == by || py < std::min(ay, by) || py >= std::max(ay, by)) continue;
    // Crossing x <= px  <=>  (px - ax)(by - ay) - (py - ay)(bx - ax) has the sign of (by - ay) or is 0.
    const std::int64_t cross = (px - ax) * (by - ay) - (py - ay) * (bx - ax);
    const bool atOrLeft = by > ay ? cross >= 0 : cross <= 0;
    if (atOrLeft) winding += by > ay ? 1 : -1;
  }
  return winding != 0;
}

TEST(RegionShapes, SmallCasesByHand) {
  const Rect big{-100, -100, 100, 100};
  // 1x1 and 2x2 ellipses are their boxes; the right triangle with legs of 4
  // takes the pixels whose centres are inside: 3 + 2 + 1.
  EXPECT_EQ(build(big, [](auto& b) { b.addEllipse({3, 3, 4, 4}); }), Region::fromRect({3, 3, 4, 4}));
  EXPECT_EQ(build(big, [](auto& b) { b.addEllipse({0, 0, 2, 2}); }), Region::fromRect({0, 0, 2, 2}));
  const Region tri = build(big, [](auto& b) { b.addTriangle({0, 0}, {0, 4}, {4, 0}); });
  EXPECT_EQ(tri.area(), 6);
  EXPECT_EQ(tri.boundingBox(), (Rect{0, 0, 3, 3}));
  // An ellipse 6 x 4: rows 4, 6, 6, 4 wide.
  const Region e = build(big, [](auto& b) { b.addEllipse({0, 0, 6, 4}); });
  EXPECT_EQ(e.row(0).size(), 1u);
  EXPECT_EQ(e.row(0)[0], (Span{1, 5}));
  EXPECT_EQ(e.row(1)[0], (Span{0, 6}));
  EXPECT_EQ(e.row(3)[0], (Span{1, 5}));
  // Degenerate shapes are empty.
  EXPECT_TRUE(build(big, [](auto& b) { b.addEllipse({0, 0, 0, 9}); }).isEmpty());
  EXPECT_TRUE(build(big, [](auto& b) { b.addTriangle({0, 0}, {5, 5}, {10, 10}); }).isEmpty());
  EXPECT_TRUE(build(big, [](auto& b) { b.addTriangle({0, 0}, {0, 0}, {0, 0}); }).isEmpty());
}

TEST(RegionShapes, RoundRectCornersAndLimits) {
  const Rect big{-50, -50, 50, 50};
  struct Case {
    Rect rect, same;
    int ew, eh;
    bool asEllipse;  // the ellipse is limited to the rectangle: an ellipse
  };
  for (const Case& c : {Case{{0, 0, 20, 10}, {20, 10, 0, 0}, 30, 40, true},
                        Case{{-7, 3, 9, 30}, {9, 30, -7, 3}, 16, 27, true},
                        Case{{0, 0, 20, 10}, {0, 10, 20, 0}, 6, 4, false},
                        Case{{0, 0, 20, 10}, {20, 0, 0, 10}, 0, 4, false}}) {
    const Region a = build(big, [&](auto& b) { b.addRoundRect(c.rect, c.ew, c.eh); });
    const Region ordered = build(big, [&](auto& b) { b.addRoundRect(c.same, c.ew, c.eh); });
    EXPECT_EQ(a, ordered) << "corners given in another order";
    if (c.asEllipse) {
      EXPECT_EQ(a, build(big, [&](auto& b) { b.addEllipse(c.rect); }));
    }
    if (c.ew == 0) {
      EXPECT_EQ(a, Region::fromRect(c.rect));
    }
  }
}

TEST(RegionShapes, RandomShapesMatchPixelPredicates) {
  std::mt19937 rng(7);
  const auto coord = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  const Rect window{-20, -20, 40, 40};
  for (int round = 0; round < 300; ++round) {
    // Bounds sometimes cut the shape, as the picture does in the effects.
    const Rect bounds = round % 3 ? window : Rect{coord(-20, 10), coord(-20, 10), coord(10, 40), coord(10, 40)};
    const auto clipped = [&](bool in, int x, int y) { return in && bounds.contains({x, y}); };
    const Rect box{coord(-15, 35), coord(-15, 35), coord(-15, 35), coord(-15, 35)};
    const int ew = coord(-5, 40), eh = coord(-5, 40);
    const Region rr = build(bounds, [&](auto& b) { b.addRoundRect(box, ew, eh); });
    expectPixels(rr, window, [&](int x, int y) { return clipped(inRoundRect(box, ew, eh, x, y), x, y); },
                 "round rect");
    const Region el = build(bounds, [&](auto& b) { b.addEllipse(box); });
    expectPixels(el, window,
                 [&](int x, int y) { return clipped(inEllipse(box.normalized(), x, y), x, y); },
                 "ellipse");
    std::vector<Point> pts;
    const int count = 3 + round % 4;  // triangles up to self-crossing hexagons
    for (int k = 0; k < count; ++k) pts.push_back({coord(-15, 35), coord(-15, 35)});
    const Region poly = build(bounds, [&](auto& b) { b.addPolygon(pts); });
    expectPixels(poly, window, [&](int x, int y) { return clipped(inPolygon(pts, x, y), x, y); },
                 "polygon");
    if (HasFatalFailure()) return;
  }
}

TEST(RegionShapes, TrianglesSharingEdgesTileWithoutGapsOrOverlap) {
  // A fan of triangles from an inner point covers a rectangle exactly once.
  std::mt19937 rng(3);
  for (int round = 0; round < 50; ++round) {
    const int w = 5 + int(rng() % 40), h = 5 + int(rng() % 40);
    const Point p{int(rng() % unsigned(w - 1)) + 1, int(rng() % unsigned(h - 1)) + 1};
    const Point corners[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    std::int64_t sum = 0;
    RegionBuilder all({-10, -10, w + 10, h + 10});
    for (int k = 0; k < 4; ++k) {
      const Region t = build({-10, -10, w + 10, h + 10},
                             [&](auto& b) { b.addTriangle(corners[k], corners[(k + 1) % 4], p); });
      sum += t.area();
      all.addTriangle(corners[k], corners[(k + 1) % 4], p);
    }
    Region u;
    all.buildInto(u);
    EXPECT_EQ(sum, std::int64_t(w) * h) << "overlap or gap at " << w << "x" << h;
    EXPECT_EQ(u, Region::fromRect({0, 0, w, h}));
  }
}

TEST(RegionShapes, ManyOverlappingShapesGiveTheirUnion) {
  // Enough spans that the builder folds them into their union on the way
  // (it does so past 65 536); the result must be the union all the same.
  std::mt19937 rng(5);
  const auto coord = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  const Rect bounds{0, 0, 200, 400};
  RegionBuilder many(bounds);
  Region expected, one, next;
  for (int k = 0; k < 600; ++k) {
    const Rect r{coord(-20, 220), coord(-20, 420), coord(-20, 220), coord(-20, 420)};
    RegionBuilder single(bounds);
    if (k % 3 == 0) {
      many.addEllipse(r);
      single.addEllipse(r);
    } else if (k % 3 == 1) {
      many.addRect(r);
      single.addRect(r);
    } else {
      many.addTriangle({r.left, r.top}, {r.right, r.top}, {r.left, r.bottom});
      single.addTriangle({r.left, r.top}, {r.right, r.top}, {r.left, r.bottom});
    }
    single.buildInto(one);
    Region::combine(expected, one, RegionOp::Union, next);
    std::swap(expected, next);
  }
  Region got;
  many.buildInto(got);
  expectWellFormed(got);
  EXPECT_EQ(got, expected);
}

TEST(RegionOps, MatchPerPixelBooleans) {
  std::mt19937 rng(11);
  const auto coord = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  const Rect window{-5, -5, 45, 45};
  const auto randomRegion = [&] {
    return build(window, [&](RegionBuilder& b) {
      const int shapes = coord(0, 4);
      for (int k = 0; k < shapes; ++k) {
        const Rect r{coord(0, 40), coord(0, 40), coord(0, 40), coord(0, 40)};
        if (k % 2) b.addEllipse(r);
        else b.addRect(r);
      }
    });
  };
  struct OpCase {
    RegionOp op;
    bool (*pixel)(bool, bool);
  };
  const OpCase ops[] = {{RegionOp::Union, [](bool a, bool b) { return a || b; }},
                        {RegionOp::Intersect, [](bool a, bool b) { return a && b; }},
                        {RegionOp::Xor, [](bool a, bool b) { return a != b; }},
                        {RegionOp::Subtract, [](bool a, bool b) { return a && !b; }}};
  Region out;  // reused, as the effects reuse theirs
  for (int round = 0; round < 200; ++round) {
    const Region a = randomRegion(), b = randomRegion();
    for (const OpCase& c : ops) {
      Region::combine(a, b, c.op, out);
      expectWellFormed(out);
      expectPixels(out, window,
                   [&](int x, int y) { return c.pixel(a.contains({x, y}), b.contains({x, y})); },
                   "combined");
      if (HasFatalFailure()) return;
    }
  }
  // The identities the effects lean on: A - A and A xor A are empty, A | A is A.
  const Region a = randomRegion();
  Region::combine(a, a, RegionOp::Subtract, out);
  EXPECT_TRUE(out.isEmpty());
  Region::combine(a, a, RegionOp::Xor, out);
  EXPECT_TRUE(out.isEmpty());
  Region::combine(a, a, RegionOp::Union, out);
  EXPECT_EQ(out, a);
}

TEST(RegionCopy, CopiesOnlyTheRegionInsideThePictures) {
  Bitmap32 dst(6, 4, 0xFF000000), src(6, 4, 0xFFFFFFFF);
  // A region reaching past every edge.
  const Region r = build({-100, -100, 100, 100}, [](auto& b) {
    b.addRect({-10, -10, 2, 20});
    b.addEllipse({4, -3, 30, 3});
  });
  copyThroughRegion(dst, src, r);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x)
      EXPECT_EQ(dst.pixel(x, y) == 0xFFFFFFFF, r.contains({x, y})) << x << "," << y;
  // Empty and far-away regions copy nothing.
  Bitmap32 untouched(6, 4, 0xFF000000);
  copyThroughRegion(untouched, src, Region{});
  copyThroughRegion(untouched, src, Region::fromRect({50, 50, 60, 60}));
  EXPECT_EQ(untouched, Bitmap32(6, 4, 0xFF000000));
}

TEST(RegionShapes, HugeCoordinatesStayBounded) {
  // Shapes far beyond the bounds cost only the bounds' rows.
  const Region r = build({0, 0, 10, 10}, [](auto& b) {
    b.addEllipse({-2000000000, -2000000000, 2000000000, 2000000000});
    b.addTriangle({-2000000000, 0}, {2000000000, 0}, {0, 2000000000});
    b.addRoundRect({INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, INT32_MAX, INT32_MIN);
  });
  EXPECT_EQ(r, Region::fromRect({0, 0, 10, 10}));
}

}  // namespace
}  // namespace lantern::trans
