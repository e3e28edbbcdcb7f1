#include "core/Surface.h"

#include "core/Blit.h"

namespace lantern {

void Surface::resize(Size size) {
  bitmap_.resize(size.width, size.height, 0xFF000000);
  screen_.resize(size.width, size.height, 0xFF000000);
  invalidate(screen_.rect());
}

void Surface::setScreenMemory(PixelMemory* memory) {
  const Size size = screen_.size();
  screen_.useMemory(memory);
  screen_.resize(size.width, size.height, 0xFF000000);
  invalidate(screen_.rect());
}

void Surface::copyToScreen(const Bitmap32& src, Rect srcRect, Rect dstRect) {
  blit(screen_, dstRect, src, srcRect);
  invalidate(dstRect);
}

void Surface::fillScreen(Rect r, Pixel p) {
  fillRect(screen_, r, p);
  invalidate(r);
}

void Surface::repaintFromBitmap() {
  copyRect(screen_, {0, 0}, bitmap_, bitmap_.rect());
  invalidate(bitmap_.rect());
}

void Surface::invalidate(Rect r) {
  const Rect c = r.clippedTo(screen_.size());
  if (c.isEmpty() || !repaint_) return;
  repaint_(c);
}

}  // namespace lantern
