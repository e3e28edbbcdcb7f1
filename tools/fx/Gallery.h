#pragma once
// The effect gallery: every effect 1..116 as a short animated GIF between two
// pictures, and one contact sheet of their middle frames. The animations and
// the sheet are put together by ImageMagick's convert and montage from PNG
// frames written to a scratch folder inside the gallery folder.
#include <string>

#include "core/Bitmap32.h"

namespace lantern::fx {

struct GalleryOptions {
  std::string dir;     // created if missing; effect-NNN.gif and contact-sheet.png go here
  int frames = 32;     // frame count N of every transition
  int delayCs = 4;     // GIF frame delay, hundredths of a second
  std::uint64_t seed = 1;
};

// Writes the gallery; returns an empty string or what went wrong.
[[nodiscard]] std::string writeGallery(const GalleryOptions& options, const Bitmap32& oldPicture,
                                       const Bitmap32& newPicture);

}  // namespace lantern::fx
