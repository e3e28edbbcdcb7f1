#pragma once
// The family routines, one per EffectFamily. Each runs one row of its family's
// table on the worker thread: it reads the frame count once, sets up its
// pieces, runs its frame loop until the pieces are done or a stop is
// requested, and returns. row counts from 1 (the effect table's familyRow); a
// row the family does not have draws nothing.
#include "trans/EffectContext.h"

namespace lantern::trans {

void RunSlideEffect(EffectContext& ctx, int row);         // 1..22
void RunUnfoldEffect(EffectContext& ctx, int row);        // 23..64
void RunLineDropEffect(EffectContext& ctx, int row);      // 65..68
void RunBoxEffect(EffectContext& ctx, int row);           // 69..70
void RunEllipseEffect(EffectContext& ctx, int row);       // 71..76
void RunShapeEffect(EffectContext& ctx, int row);         // 77..95
void RunRandomPiecesEffect(EffectContext& ctx, int row);  // 96..100
void RunSweepEffect(EffectContext& ctx, int row);         // 101..102
void RunZoomEffect(EffectContext& ctx, int row);          // 103..114
void RunFadeEffect(EffectContext& ctx, int row);          // 115..116

}  // namespace lantern::trans
