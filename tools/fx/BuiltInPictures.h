#pragma once
// The two built-in pictures of lanternslide-fx: a dark blue-to-red gradient
// as the old picture, a light checkerboard with a diagonal band as the new one.
#include "core/Bitmap32.h"

namespace lantern::fx {

void builtInPictures(Size size, Bitmap32& oldPicture, Bitmap32& newPicture);

}  // namespace lantern::fx
