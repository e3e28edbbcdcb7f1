// Effects 1..22: pieces that slide into place (or, for "Door Open", out of the
// way). Every effect is a row of data: its pieces' regions, start offsets,
// motions and step counts, written as the formulas they are, in W, H, N.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

#include "trans/EffectFamilies.h"
#include "trans/TFold.h"
#include "trans/TSlide.h"
#include "trans/TableArithmetic.h"

namespace lantern::trans {
namespace {

// The values a piece's formulas are written in: picture size W x H, frame
// count N, the halves w2 = W div 2 and h2 = H div 2, and the piece's index k
// (1-based) within a repeated group.
struct Terms {
  double W, H, N, w2, h2, k;
};
using Expr = double (*)(const Terms&);

using table::ceiling;
using table::nearest;
using table::quot;

// A formula of the table, with W, H, N, w2, h2 and k (alias i) in scope.
#define F(expr)                                                                 \
  [](const Terms& t) -> double {                                                \
    [[maybe_unused]] const double W = t.W, H = t.H, N = t.N, w2 = t.w2, h2 = t.h2; \
    [[maybe_unused]] const double k = t.k, i = t.k;                             \
    return (expr);                                                              \
  }

// A slide: region (left, top, right, bottom), start offset, motion per
// frame, steps; shows the new picture unless it says otherwise.
struct SlideRow {
  Expr left, top, right, bottom;
  Expr x0, y0;
  Expr dx, dy;
  Expr steps;
  PictureSource picture = PictureSource::New;
};

// count pieces built from one row with k = 1..count, into consecutive slots.
struct SlideGroup {
  int count = 0;
  SlideRow row{};
};

// A revealing strip: TFold::Init's arguments.
struct FoldRow {
  Expr x0, y0, sizeX, sizeY, steps, dx, dy;
};

struct SlideEffect {
  std::array<SlideGroup, 4> slides{};
  std::array<FoldRow, 2> folds{};
};

constexpr Expr kSteps = F(N);
// Pieces that start one after another: the k-th waits (k-1) quarters of N.
constexpr Expr kStaggered = F((k - 1) * quot(N, 4) + N);
constexpr Expr kZero = F(0);

// Effects 1..8: the whole picture slides in over N frames.
struct WholeSlide {
  Expr x0, y0, dx, dy;
};
constexpr std::array<WholeSlide, 8> kWholePictureSlides = {{
    /* 1 Slide From Up Left     */ {F(-W), F(-H), F(W / N), F(H / N)},
    /* 2 Slide From Up Right    */ {F(W), F(-H), F(-W / N), F(H / N)},
    /* 3 Slide From Bottom Right*/ {F(W), F(H), F(-W / N), F(-H / N)},
    /* 4 Slide From Bottom Left */ {F(-W), F(H), F(W / N), F(-H / N)},
    /* 5 Slide From Left        */ {F(-W), F(0), F(W / N), F(0)},
    /* 6 Slide From Right       */ {F(W), F(0), F(-W / N), F(0)},
    /* 7 Slide From Bottom      */ {F(0), F(H), F(0), F(-H / N)},
    /* 8 Slide From Up          */ {F(0), F(-H), F(0), F(H / N)},
}};

// Effects 9..22. Region, start offset, motion, steps.
// clang-format off
const std::array<SlideEffect, 14> kPieceEffects = {{
    // 9 "Door Close"
    {{{{1, {F(0), F(0), F(w2), F(H),  F(-w2), F(0), F(W / N / 2), F(0), kSteps}},
       {1, {F(w2), F(0), F(W), F(H),  F(w2), F(0),  F(-W / N / 2), F(0), kSteps}}}}},
    // 10 "Door Open": the old halves move apart while two strips reveal the
    // new picture from the middle outwards.
    {{{{1, {F(0), F(0), F(w2), F(H),  F(nearest(W / N / 2)), F(0), F(-W / N / 2), F(0), kSteps,
            PictureSource::Old}},
       {1, {F(w2), F(0), F(W), F(H),  F(nearest(-W / N / 2)), F(0), F(W / N / 2), F(0), kSteps,
            PictureSource::Old}}}},
     {{{F(w2 - 1), F(0), F(ceiling(W / N / 2)), F(H), F(N), F(W / N / 2), F(0)},
       {F(w2 + 1), F(0), F(-ceiling(W / N / 2)), F(H), F(N + 1), F(-W / N / 2), F(0)}}}},
    // 11 "Close From Corners"
    {{{{1, {F(0), F(0), F(w2), F(h2),   F(-w2), F(-h2),  F(W / N / 2), F(H / N / 2), kSteps}},
       {1, {F(w2), F(0), F(W), F(h2),   F(w2), F(-h2),   F(-W / N / 2), F(H / N / 2), kSteps}},
       {1, {F(0), F(h2), F(w2), F(H),   F(-w2), F(h2),   F(W / N / 2), F(-H / N / 2), kSteps}},
       {1, {F(w2), F(h2), F(W), F(H),   F(w2), F(h2),    F(-W / N / 2), F(-H / N / 2), kSteps}}}}},
    // 12 "Iris Close"
    {{{{1, {F(0), F(0), F(w2), F(h2),   F(-w2), F(0),    F(W / N / 2), F(0), kSteps}},
       {1, {F(w2), F(0), F(W), F(h2),   F(0), F(-h2),    F(0), F(H / N / 2), kSteps}},
       {1, {F(0), F(h2), F(w2), F(H),   F(0), F(h2),     F(0), F(-H / N / 2), kSteps}},
       {1, {F(w2), F(h2), F(W), F(H),   F(w2), F(0),     F(-W / N / 2), F(0), kSteps}}}}},
    // 13 "Sliding Jaws Vertical": odd tenths from above, even tenths from below
    {{{{5, {F(quot(W * (2 * i - 2), 10)), F(0), F(quot(W * (2 * i - 1), 10)), F(H),  F(0), F(-H),  F(0), F(H / N), kSteps}},
       {5, {F(quot(W * (2 * i - 1), 10)), F(0), F(quot(W * 2 * i, 10)), F(H),      F(0), F(H),   F(0), F(-H / N), kSteps}}}}},
    // 14 "Falling Columns"
    {{{{10, {F(quot(W * (k - 1), 10)), F(0), F(quot(W * k, 10)), F(H),
             F(0), F(nearest(0.75 * H * (k - 1) - k * H)),  F(0), F(H / N), kStaggered}}}}},
    // 15 "Sliding Jaws Horizontal"
    {{{{5, {F(0), F(quot(H * (2 * i - 2), 10)), F(W), F(quot(H * (2 * i - 1), 10)),  F(-W), F(0),  F(W / N), F(0), kSteps}},
       {5, {F(0), F(quot(H * (2 * i - 1), 10)), F(W), F(quot(H * 2 * i, 10)),        F(W), F(0),   F(-W / N), F(0), kSteps}}}}},
    // 16 "Sliding Columns": ten bands, top first, from the left
    {{{{10, {F(0), F(quot(H * (k - 1), 10)), F(W), F(quot(H * k, 10)),
             F(nearest(0.75 * W * (k - 1) - k * W)), F(0),  F(W / N), F(0), kStaggered}}}}},
    // 17 "Vertical Two Part Slide"
    {{{{1, {F(0), F(0), F(w2), F(H),  F(0), F(-H),  F(0), F(H / N), kSteps}},
       {1, {F(w2), F(0), F(W), F(H),  F(0), F(H),   F(0), F(-H / N), kSteps}}}}},
    // 18 "Horizontal Two Part Slide"
    {{{{1, {F(0), F(0), F(W), F(h2),  F(-W), F(0),  F(W / N), F(0), kSteps}},
       {1, {F(0), F(h2), F(W), F(H),  F(W), F(0),   F(-W / N), F(0), kSteps}}}}},
    // 19 "Sliding Columns From Sides": each band split where a tenth of the
    // width moves left per band; left parts top band first, right parts
    // bottom band first
    {{{{10, {F(0), F(quot(H * (k - 1), 10)), F(nearest(W - (k - 1) * 0.1 * W)), F(quot(H * k, 10)),
             F(nearest(0.75 * W * (k - 1) - k * W)), F(0),  F(W / N), F(0), kStaggered}},
       {10, {F(nearest(k * 0.1 * W)), F(quot(H * (10 - k), 10)), F(W), F(quot(H * (11 - k), 10)),
             F(nearest(k * W - 0.75 * W * (k - 1))), F(0),  F(-W / N), F(0), kStaggered}}}}},
    // 20 "Sliding Columns From Up & Bottom": 19 turned by a quarter; the lower
    // parts' regions begin one row above the split
    {{{{10, {F(quot(W * (k - 1), 10)), F(0), F(quot(W * k, 10)), F(nearest(H - (k - 1) * 0.1 * H)),
             F(0), F(nearest(0.75 * H * (k - 1) - k * H)),  F(0), F(H / N), kStaggered}},
       {10, {F(quot(W * (10 - k), 10)), F(nearest(k * 0.1 * H) - 1), F(quot(W * (11 - k), 10)), F(H),
             F(0), F(nearest(k * H - 0.75 * H * (k - 1))),  F(0), F(-H / N), kStaggered}}}}},
    // 21 "Blinds Slide Right"
    {{{{10, {F(quot(W * (i - 1), 10)), F(0), F(quot(W * i, 10)), F(H),  F(-ceiling(W / 10)), F(0),  F(W / 10 / N), F(0), kSteps}}}}},
    // 22 "Blinds Slide Left"
    {{{{10, {F(quot(W * (i - 1), 10)), F(0), F(quot(W * i, 10)), F(H),  F(ceiling(W / 10)), F(0),  F(-W / 10 / N), F(0), kSteps}}}}},
}};
// clang-format on
#undef F

// Slots of the family's working set: at most 20 slides and 2 strips.
constexpr int kSlideSlots = 40;
constexpr int kFoldSlots = 2;

int toInt(double v) {
  constexpr double lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
  return static_cast<int>(std::clamp(v, lo, hi));
}

struct SlidePiece {
  TSlide slide;
  PictureSource picture = PictureSource::New;
};

struct SlideWorkingSet {
  std::array<SlidePiece, kSlideSlots> slides;
  std::array<TFold, kFoldSlots> folds;
  int slideCount = 0;
  int foldCount = 0;
};

SlideEffect wholePictureEffect(const WholeSlide& w) {
  SlideEffect e{};
  e.slides[0] = {1, {kZero, kZero, [](const Terms& t) { return t.W; },
                     [](const Terms& t) { return t.H; }, w.x0, w.y0, w.dx, w.dy, kSteps}};
  return e;
}

void setUp(SlideWorkingSet& set, const SlideEffect& effect, Terms t, Size bounds) {
  for (const SlideGroup& g : effect.slides) {
    for (int k = 1; k <= g.count; ++k) {
      t.k = k;
      const SlideRow& r = g.row;
      SlidePiece& p = set.slides[std::size_t(set.slideCount++)];
      p.picture = r.picture;
      p.slide.Init(r.x0(t), r.y0(t), toInt(r.steps(t)), r.dx(t), r.dy(t),
                   Rect{toInt(r.left(t)), toInt(r.top(t)), toInt(r.right(t)), toInt(r.bottom(t))});
    }
  }
  t.k = 1;
  for (const FoldRow& f : effect.folds) {
    if (!f.x0) break;
    set.folds[std::size_t(set.foldCount++)].Init(
        toInt(f.x0(t)), toInt(f.y0(t)), toInt(f.sizeX(t)), toInt(f.sizeY(t)), toInt(f.steps(t)),
        f.dx(t), f.dy(t), bounds);
  }
}

// One frame: every piece steps and, unless it shows nothing, is one repaint,
// slides first (in slot order), then strips.
bool StepSlides(EffectContext& ctx, SlideWorkingSet& set) {
  bool more = false;
  for (int s = 0; s < set.slideCount; ++s) {
    SlidePiece& p = set.slides[std::size_t(s)];
    more |= p.slide.Step();
    if (p.slide.sourceRect() == Rect{}) continue;
    ctx.sourceRect = p.slide.sourceRect();
    ctx.destRect = p.slide.destRect();
    ctx.paint(p.picture);
  }
  for (int f = 0; f < set.foldCount; ++f) {
    TFold& fold = set.folds[std::size_t(f)];
    more |= fold.Step();
    if (fold.rect() == Rect{}) continue;
    ctx.paintRect(PictureSource::New, fold.rect());
  }
  return more;
}

}  // namespace

void RunSlideEffect(EffectContext& ctx, int subNumber) {
  if (subNumber < 1 || subNumber > 22) return;
  const int W = ctx.width(), H = ctx.height();
  const Terms terms{double(W), double(H), double(ctx.frameCount()), double(W / 2), double(H / 2), 1};
  const SlideEffect effect = subNumber <= 8
                                 ? wholePictureEffect(kWholePictureSlides[std::size_t(subNumber - 1)])
                                 : kPieceEffects[std::size_t(subNumber - 9)];
  SlideWorkingSet set;
  setUp(set, effect, terms, {W, H});
  ctx.runFrameLoop([&] { return StepSlides(ctx, set); });
}

}  // namespace lantern::trans
