#pragma once
// A copy of what the primary screen shows.
#include "core/Bitmap32.h"

namespace lantern::platform {

// Copies the primary screen into the picture at (0, 0), clipped to both.
// Answers false (picture untouched) when there is no screen to read.
bool CaptureDesktop(Bitmap32& into);

}  // namespace lantern::platform
