#pragma once
// The text form of a repaint, one line each:
//   frame K NEW|OLD|WORK sl,st,sr,sb -> dl,dt,dr,db
// K counts frames from 1; the engine's final repaint has K = final.
#include <string>

#include "trans/EffectContext.h"

namespace lantern::trans {

[[nodiscard]] std::string formatRepaint(const RepaintRecord& r);

}  // namespace lantern::trans
