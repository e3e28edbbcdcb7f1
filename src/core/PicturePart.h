#pragma once
// A part of a picture: the pixels of the rectangle at + pixels.size() of a
// picture `whole` large. A picture drawn so that only some of it can show
// is decoded to that part (PictureLoader.h); the draw places the whole
// picture and reads the pixels of the part (Blend.h).
#include "core/Bitmap32.h"
#include "core/Rect.h"

namespace lantern {

struct PicturePart {
  Bitmap32 pixels;
  Point at;    // where pixels' top-left lies in the whole picture
  Size whole;  // the whole picture's size

  [[nodiscard]] Rect rect() const { return Rect::fromXYWH(at.x, at.y, pixels.width(), pixels.height()); }
  // Releases the pixels; the part is then of an empty picture.
  void clear() {
    pixels.clear();
    at = {};
    whole = {};
  }
};

}  // namespace lantern
