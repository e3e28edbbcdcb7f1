#pragma once
// A 32-bit picture, pixels 0xAARRGGBB, rows top to bottom without padding.
// Resizing keeps the allocation when it is large enough, so frame-sized
// buffers can be reused from one picture to the next. New memory is not
// cleared: a decoder that fills every row pays for no zero-fill, and the
// pages of rows that were never written cost no memory.
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/Color.h"
#include "core/PixelMemory.h"
#include "core/Rect.h"

namespace lantern {

// Room for `n` pixels on the heap, uncleared; throws std::bad_alloc. Blocks
// of a few megabytes and more (whole frames) are asked for in huge pages.
[[nodiscard]] Pixel* allocateHeapPixels(std::size_t n);
void releaseHeapPixels(Pixel* p) noexcept;

// Gives a picture's pixels back to where they came from.
struct PixelRelease {
  PixelMemory* memory = nullptr;  // null: the heap
  void operator()(Pixel* p) const noexcept {
    if (memory)
      memory->release(p);
    else
      releaseHeapPixels(p);
  }
};

class Bitmap32 {
 public:
  // Largest picture a Bitmap32 will hold (pixels); larger requests throw.
  static constexpr std::int64_t kMaxPixels = std::int64_t(1) << 28;

  Bitmap32() = default;
  Bitmap32(int width, int height, Pixel fill = 0xFF000000) { resize(width, height, fill); }
  Bitmap32(const Bitmap32& other) { assign(other); }
  Bitmap32& operator=(const Bitmap32& other) {
    assign(other);
    return *this;
  }
  Bitmap32(Bitmap32&& other) noexcept { swap(other); }
  Bitmap32& operator=(Bitmap32&& other) noexcept {
    Bitmap32 taken(std::move(other));
    swap(taken);
    return *this;
  }
  void swap(Bitmap32& other) noexcept;

  [[nodiscard]] int width() const { return width_; }
  [[nodiscard]] int height() const { return height_; }
  [[nodiscard]] Size size() const { return {width_, height_}; }
  [[nodiscard]] Rect rect() const { return Rect::fromSize(size()); }
  [[nodiscard]] int pitch() const { return width_; }  // pixels per row
  [[nodiscard]] bool isEmpty() const { return width_ <= 0 || height_ <= 0; }

  [[nodiscard]] Pixel* scanline(int y) {
    assert(y >= 0 && y < height_);
    return pixels_.get() + std::size_t(y) * std::size_t(width_);
  }
  [[nodiscard]] const Pixel* scanline(int y) const {
    assert(y >= 0 && y < height_);
    return pixels_.get() + std::size_t(y) * std::size_t(width_);
  }
  [[nodiscard]] Pixel pixel(int x, int y) const {
    assert(x >= 0 && x < width_);
    return scanline(y)[x];
  }
  void setPixel(int x, int y, Pixel p) {
    assert(x >= 0 && x < width_);
    scanline(y)[x] = p;
  }
  [[nodiscard]] Pixel* bits() { return pixels_.get(); }
  [[nodiscard]] const Pixel* bits() const { return pixels_.get(); }
  [[nodiscard]] std::size_t pixelCount() const { return std::size_t(width_) * std::size_t(height_); }

  // New size; contents are unspecified afterwards unless fill is given (the
  // allocation is kept when it is large enough, else replaced uncleared).
  // Throws std::length_error for negative sizes or more than kMaxPixels.
  void resize(int width, int height);
  void resize(int width, int height, Pixel fill);
  void fill(Pixel p);
  // Copies size and pixels, reusing this bitmap's allocation.
  void assign(const Bitmap32& other);
  // Releases the pixel memory.
  void clear();
  // Where later allocations come from (null: the heap). The pixels held now
  // are released and the size becomes 0 x 0.
  void useMemory(PixelMemory* memory);
  // A picture over another's pixels, which it does not own: writes go to
  // them. It must not outlive them, and resizing it beyond their size gives it
  // heap memory of its own.
  [[nodiscard]] static Bitmap32 viewOf(Bitmap32& owner);
  // Whether the pixels held now came from memory (not from the heap).
  [[nodiscard]] bool holdsMemoryOf(const PixelMemory* memory) const {
    return memory && pixels_ && pixels_.get_deleter().memory == memory;
  }

  friend bool operator==(const Bitmap32& a, const Bitmap32& b);

 private:
  int width_ = 0;
  int height_ = 0;
  std::size_t capacity_ = 0;  // pixels
  std::unique_ptr<Pixel[], PixelRelease> pixels_;
  PixelMemory* memory_ = nullptr;
};

}  // namespace lantern
