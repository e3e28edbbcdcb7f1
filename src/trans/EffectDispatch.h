#pragma once
// From an effect number to its family routine, through the effect table, and
// the body of a transition: the effect (a random one for numbers outside
// 1..116), then the final full repaint unless the saver is closing.
#include "core/EffectTable.h"
#include "trans/EffectContext.h"

namespace lantern::trans {

// Runs row `row` (from 1) of a family; a row the family does not have draws nothing.
void runFamilyRow(EffectContext& ctx, EffectFamily family, int row);

// Runs the family row of effect (1..116). False for other numbers.
bool runFamilyRoutine(EffectContext& ctx, int effect);

// The worker's body: out-of-range numbers (below 0 or above 116) become a
// random 1..116 from ctx.random(); 0 runs no family. Returns the effect run.
int executeEffect(EffectContext& ctx, int effect);

}  // namespace lantern::trans
