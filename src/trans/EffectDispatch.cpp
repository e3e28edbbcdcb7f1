/*
 * Maps an effect number to its family routine and runs a whole transition: the effect, the closing
 * of any open frame and the final repaint, with the target's loan ended on every exit.
 */
#include "trans/EffectDispatch.h"

#include <array>

#include "trans/EffectFamilies.h"

namespace lantern::trans {
namespace {

using Routine = void (*)(EffectContext&, int row);

// One routine per family, in the order of EffectFamily.
constexpr std::array<Routine, kEffectFamilyCount> kRoutines = {
    RunSlideEffect,        RunUnfoldEffect, RunLineDropEffect, RunBoxEffect,  RunEllipseEffect,
    RunShapeEffect,        RunRandomPiecesEffect, RunSweepEffect, RunZoomEffect, RunFadeEffect,
};

}  // namespace

void runFamilyRow(EffectContext& ctx, EffectFamily family, int row) {
  // The enum's value indexes kRoutines directly, so the array order must follow EffectFamily.
  kRoutines[std::size_t(family)](ctx, row);
}

bool runFamilyRoutine(EffectContext& ctx, int effect) {
  const EffectRow* row = effectRow(effect);
  if (!row) return false;
  runFamilyRow(ctx, row->family, row->familyRow);
  return true;
}

int executeEffect(EffectContext& ctx, int effect) {
  // For example, -1 or 117 become a random 1..116, while 0 is kept and finds no family row, so
  // only the final repaint runs.
  if (effect < 0 || effect > kEffectCount) effect = ctx.random().between(1, kEffectCount);
  ctx.sourceRect = ctx.destRect = Rect{};
  // The target's picture, when lent, is given back however the effect ends.
  struct Drawing {
    EffectContext& ctx;
    explicit Drawing(EffectContext& c) : ctx(c) { ctx.startDrawing(); }
    ~Drawing() { ctx.stopDrawing(); }
  } drawing(ctx);
  runFamilyRoutine(ctx, effect);
  ctx.finishFrame();
  // When closing, the final repaint is skipped, and the target keeps whatever the last frame drew.
  if (!ctx.closing()) ctx.paintFinal();
  return effect;
}

}  // namespace lantern::trans
