/*
 * Holds pixel storage for Bitmap32. Blocks come from the set PixelMemory when it gives one, and
 * otherwise from allocateHeapPixels. Each block's deleter records where the block came from, so
 * the block goes back there whatever happens to the bitmap later. Views borrow another bitmap's
 * pixels through a memory that allocates nothing and releases nothing.
 */
#include "core/Bitmap32.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "core/LargeBlock.h"

namespace lantern {
namespace {

// The memory of a view: it gives nothing out and takes nothing back.
class ForeignPixels final : public PixelMemory {
 public:
  // Returning null sends a view that grows to the heap, and the empty release leaves the owner's
  // pixels alone when the view drops them.
  Pixel* allocate(std::size_t) noexcept override { return nullptr; }
  void release(Pixel*) noexcept override {}
};

ForeignPixels gForeignPixels;

}  // namespace

Pixel* allocateHeapPixels(std::size_t n) {
  return static_cast<Pixel*>(allocateLargeBlock(std::max<std::size_t>(n, 1) * sizeof(Pixel)));
}

void releaseHeapPixels(Pixel* p) noexcept { releaseLargeBlock(p); }

Bitmap32 Bitmap32::viewOf(Bitmap32& owner) {
  Bitmap32 view;
  view.memory_ = &gForeignPixels;
  view.pixels_ = std::unique_ptr<Pixel[], PixelRelease>(owner.bits(), PixelRelease{&gForeignPixels});
  // Taking the owner's pixel count as capacity lets the view shrink or reshape within those pixels
  // without leaving them.
  view.capacity_ = owner.pixelCount();
  view.width_ = owner.width_;
  view.height_ = owner.height_;
  return view;
}

void Bitmap32::resize(int width, int height) {
  if (width < 0 || height < 0 || std::int64_t(width) * height > kMaxPixels) {
    throw std::length_error("Bitmap32: bad size");
  }
  const std::size_t n = std::size_t(width) * std::size_t(height);
  // A smaller or equal size keeps the block: 100×100 followed by 50×50 keeps room for 10000
  // pixels.
  if (capacity_ < n) {
    pixels_.reset();  // the old block goes before the new one comes
    capacity_ = 0;
    Pixel* shared = memory_ ? memory_->allocate(n) : nullptr;
    if (shared)
      pixels_ = std::unique_ptr<Pixel[], PixelRelease>(shared, PixelRelease{memory_});
    else
      pixels_ = std::unique_ptr<Pixel[], PixelRelease>(allocateHeapPixels(n), PixelRelease{});  // not cleared
    capacity_ = n;
  }
  width_ = width;
  height_ = height;
}

void Bitmap32::resize(int width, int height, Pixel fillWith) {
  resize(width, height);
  fill(fillWith);
}

void Bitmap32::fill(Pixel p) { std::fill_n(pixels_.get(), pixelCount(), p); }

void Bitmap32::assign(const Bitmap32& other) {
  if (this == &other) return;
  resize(other.width_, other.height_);
  std::copy_n(other.pixels_.get(), other.pixelCount(), pixels_.get());
}

void Bitmap32::swap(Bitmap32& other) noexcept {
  std::swap(width_, other.width_);
  std::swap(height_, other.height_);
  std::swap(capacity_, other.capacity_);
  std::swap(pixels_, other.pixels_);
  std::swap(memory_, other.memory_);
}

void Bitmap32::clear() {
  pixels_.reset();
  capacity_ = 0;
  width_ = height_ = 0;
}

void Bitmap32::useMemory(PixelMemory* memory) {
  clear();
  memory_ = memory;
}

// Capacity and the memory source do not take part in the comparison.
bool operator==(const Bitmap32& a, const Bitmap32& b) {
  return a.width_ == b.width_ && a.height_ == b.height_ &&
         std::equal(a.pixels_.get(), a.pixels_.get() + a.pixelCount(), b.pixels_.get());
}

}  // namespace lantern
