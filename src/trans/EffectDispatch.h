#pragma once
// From an effect number to its family routine, and the body of a transition:
// the effect (a random one for numbers outside 1..116), then the final full
// repaint unless the saver is closing.
#include "trans/EffectContext.h"

namespace lantern::trans {

// Runs family routine of effect (1..116) with its sub-number. False for other numbers.
bool runFamilyRoutine(EffectContext& ctx, int effect);

// The worker's body: out-of-range numbers (below 0 or above 116) become a
// random 1..116 from ctx.random(); 0 runs no family. Returns the effect run.
int executeEffect(EffectContext& ctx, int effect);

}  // namespace lantern::trans
