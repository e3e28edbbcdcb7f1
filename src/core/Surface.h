#pragma once
// What a view is to the show: a stored picture (`bitmap`) and the picture the
// window shows (`screen`). Drawing for the screen goes to `screen` and asks the
// owner to repaint the changed rectangle; "repaint from the bitmap" copies
// `bitmap` onto `screen`. Without a window (tests, tools) nobody listens to the
// repaint requests and the object works the same. Main thread only.
#include <functional>

#include "core/Bitmap32.h"

namespace lantern {

class Surface {
 public:
  // Called with the rectangle of the screen that changed (already clipped).
  using RepaintRequest = std::function<void(Rect)>;

  Surface() = default;
  explicit Surface(Size size) { resize(size); }
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  // Resizes both pictures; the screen becomes black and is repainted whole.
  void resize(Size size);
  [[nodiscard]] Size size() const { return screen_.size(); }

  [[nodiscard]] Bitmap32& bitmap() { return bitmap_; }
  [[nodiscard]] const Bitmap32& bitmap() const { return bitmap_; }
  [[nodiscard]] const Bitmap32& screen() const { return screen_; }
  // Where the screen picture's pixels live (null: the heap), e.g. memory the
  // display reads them from. The screen keeps its size, turns black and is
  // repainted whole.
  void setScreenMemory(PixelMemory* memory);

  // Copies srcRect of src onto dstRect of the screen (stretched when the two
  // differ in size) and requests a repaint of what changed.
  void copyToScreen(const Bitmap32& src, Rect srcRect, Rect dstRect);
  void fillScreen(Rect r, Pixel p);
  // Puts the stored bitmap on the screen (1:1 from the top-left corner).
  void repaintFromBitmap();
  void invalidate(Rect r);

  void setRepaintRequest(RepaintRequest request) { repaint_ = std::move(request); }

 private:
  Bitmap32 bitmap_;
  Bitmap32 screen_;
  RepaintRequest repaint_;
};

}  // namespace lantern
