#pragma once
// The effect preview's two pictures (ImgPT1, ImgPT2): 119 x 95 each, drawn by
// the program, so the panel needs nothing from the payload to show effects.
#include <QImage>

#include "core/Bitmap32.h"

namespace lantern::app {

inline constexpr Size kPreviewPictureSize{119, 95};

struct PreviewPictures {
  Bitmap32 first;   // ImgPT1
  Bitmap32 second;  // ImgPT2: on show first
};

// A mountain lake at dusk and a meadow by day.
[[nodiscard]] PreviewPictures builtInPreviewPictures();

[[nodiscard]] Bitmap32 bitmapFromImage(const QImage& image);

}  // namespace lantern::app
