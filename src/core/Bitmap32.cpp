#include "core/Bitmap32.h"

#include <algorithm>
#include <stdexcept>

namespace lantern {

void Bitmap32::resize(int width, int height) {
  if (width < 0 || height < 0 || std::int64_t(width) * height > kMaxPixels) {
    throw std::length_error("Bitmap32: bad size");
  }
  const std::size_t n = std::size_t(width) * std::size_t(height);
  if (pixels_.size() < n) pixels_.resize(n);
  width_ = width;
  height_ = height;
}

void Bitmap32::resize(int width, int height, Pixel fillWith) {
  resize(width, height);
  fill(fillWith);
}

void Bitmap32::fill(Pixel p) { std::fill_n(pixels_.data(), pixelCount(), p); }

void Bitmap32::assign(const Bitmap32& other) {
  if (this == &other) return;
  resize(other.width_, other.height_);
  std::copy_n(other.pixels_.data(), other.pixelCount(), pixels_.data());
}

void Bitmap32::clear() {
  std::vector<Pixel>().swap(pixels_);
  width_ = height_ = 0;
}

bool operator==(const Bitmap32& a, const Bitmap32& b) {
  return a.width_ == b.width_ && a.height_ == b.height_ &&
         std::equal(a.pixels_.data(), a.pixels_.data() + a.pixelCount(), b.pixels_.data());
}

}  // namespace lantern
