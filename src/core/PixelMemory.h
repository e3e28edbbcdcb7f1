#pragma once
// Memory for a picture's pixels other than the heap: memory that the display
// reads the picture from, for one. Bitmap32::useMemory takes its allocations
// from it; the memory must outlive every picture that holds some of it.
#include <cstddef>

#include "core/Color.h"

namespace lantern {

class PixelMemory {
 public:
  virtual ~PixelMemory() = default;
  // Room for `pixels` pixels, uncleared; null when there is none here (the
  // picture then takes heap memory instead).
  [[nodiscard]] virtual Pixel* allocate(std::size_t pixels) noexcept = 0;
  // Gives back what allocate returned.
  virtual void release(Pixel* pixels) noexcept = 0;
};

}  // namespace lantern
