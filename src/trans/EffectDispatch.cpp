#include "trans/EffectDispatch.h"

#include <array>

#include "trans/EffectCatalogue.h"
#include "trans/EffectFamilies.h"

namespace lantern::trans {
namespace {

using Routine = void (*)(EffectContext&, int);

struct FamilyRow {
  int first;
  int last;
  Routine routine;
};

constexpr std::array<FamilyRow, 11> kFamilies = {{
    {1, 22, RunSlideEffect},
    {23, 64, RunUnfoldEffect},
    {65, 68, RunLineDropEffect},
    {69, 69, [](EffectContext& c, int) { RunBoxOutEffect(c); }},
    {70, 70, [](EffectContext& c, int) { RunBoxInEffect(c); }},
    {71, 76, RunEllipseEffect},
    {77, 95, RunShapeEffect},
    {96, 100, RunRandomPiecesEffect},
    {101, 102, RunSweepEffect},
    {103, 114, RunZoomEffect},
    {115, 116, RunFadeEffect},
}};

}  // namespace

bool runFamilyRoutine(EffectContext& ctx, int effect) {
  for (const FamilyRow& row : kFamilies) {
    if (effect >= row.first && effect <= row.last) {
      row.routine(ctx, effect - row.first + 1);
      return true;
    }
  }
  return false;
}

int executeEffect(EffectContext& ctx, int effect) {
  if (effect < 0 || effect > kEffectCount) effect = ctx.random().between(1, kEffectCount);
  ctx.sourceRect = ctx.destRect = Rect{};
  runFamilyRoutine(ctx, effect);
  ctx.finishFrame();
  if (!ctx.closing()) ctx.paintFinal();
  return effect;
}

}  // namespace lantern::trans
