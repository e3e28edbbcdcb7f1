#include "trans/EffectFamilies.h"

namespace lantern::trans {

// Not drawn yet: the final repaint of the engine shows the new picture.
void RunShapeEffect(EffectContext&, int) {}

}  // namespace lantern::trans
