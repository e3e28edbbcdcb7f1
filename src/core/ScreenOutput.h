#pragma once
// How a screen picture whose memory the display reads (see PixelMemory)
// reaches its window: each rectangle is sent by a request, and the display
// reads the pixels when it handles that request, which can be after show()
// has returned. The memory may be written again only once awaitRead() has
// returned; writing earlier can put a part of the next frame on the screen.
// Any thread, one at a time (Surface serialises its calls).
#include <span>

#include "core/Bitmap32.h"

namespace lantern {

class ScreenOutput {
 public:
  virtual ~ScreenOutput() = default;
  // Whether the window is drawn from this output at all (else it is painted
  // some other way, and the screen is not lent to a worker).
  [[nodiscard]] virtual bool ready() const = 0;
  // Sends rects of picture (clipped to it) to the same place in the window;
  // false when picture is not in the display's memory (nothing was sent).
  virtual bool show(const Bitmap32& picture, std::span<const Rect> rects) = 0;
  // Returns once the display has read everything sent so far.
  virtual void awaitRead() = 0;
};

}  // namespace lantern
