#pragma once
// The family routines, one per EffectFamily. Each runs one row of its family's
// table on the worker thread: it reads the frame count once, sets up its
// pieces, runs its frame loop until the pieces are done or a stop is
// requested, and returns. subNumber, the row, counts from 1 (the effect
// table's familyRow); a row the family does not have draws nothing.
#include "trans/EffectContext.h"

namespace lantern::trans {

void RunSlideEffect(EffectContext& ctx, int subNumber);         // 1..22
void RunUnfoldEffect(EffectContext& ctx, int subNumber);        // 23..64
void RunLineDropEffect(EffectContext& ctx, int subNumber);      // 65..68
void RunBoxEffect(EffectContext& ctx, int subNumber);           // 69..70
void RunEllipseEffect(EffectContext& ctx, int subNumber);       // 71..76
void RunShapeEffect(EffectContext& ctx, int subNumber);         // 77..95
void RunRandomPiecesEffect(EffectContext& ctx, int subNumber);  // 96..100
void RunSweepEffect(EffectContext& ctx, int subNumber);         // 101..102
void RunZoomEffect(EffectContext& ctx, int subNumber);          // 103..114
void RunFadeEffect(EffectContext& ctx, int subNumber);          // 115..116

}  // namespace lantern::trans
