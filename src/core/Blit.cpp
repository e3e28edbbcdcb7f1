#include "core/Blit.h"

#include <algorithm>
#include <cstring>

namespace lantern {

void copyRect(Bitmap32& dst, Point dstAt, const Bitmap32& src, Rect srcRect) {
  // Clip the source to src, moving the destination along with it.
  Rect s = srcRect.clippedTo(src.size());
  Point d{dstAt.x + (s.left - srcRect.left), dstAt.y + (s.top - srcRect.top)};
  // Clip the destination to dst, moving the source along with it.
  Rect dr = Rect::fromXYWH(d.x, d.y, s.width(), s.height()).clippedTo(dst.size());
  if (dr.isEmpty()) return;
  const int sx = s.left + (dr.left - d.x);
  const int sy = s.top + (dr.top - d.y);
  const std::size_t bytes = std::size_t(dr.width()) * sizeof(Pixel);
  if (&dst == &src && sy < dr.top) {
    for (int y = dr.height() - 1; y >= 0; --y)
      std::memmove(dst.scanline(dr.top + y) + dr.left, src.scanline(sy + y) + sx, bytes);
    return;
  }
  for (int y = 0; y < dr.height(); ++y)
    std::memmove(dst.scanline(dr.top + y) + dr.left, src.scanline(sy + y) + sx, bytes);
}

void stretchRect(Bitmap32& dst, Rect dstRect, const Bitmap32& src, Rect srcRect) {
  if (dstRect.isEmpty() || srcRect.isEmpty() || src.isEmpty()) return;
  const Rect clip = dstRect.clippedTo(dst.size());
  if (clip.isEmpty()) return;
  const double sxScale = double(srcRect.width()) / dstRect.width();
  const double syScale = double(srcRect.height()) / dstRect.height();
  const auto sourceRow = [&](int y) {
    const int sy = srcRect.top + int((y - dstRect.top + 0.5) * syScale);
    return src.scanline(std::clamp(sy, 0, src.height() - 1));
  };
  // Fast paths with the same result as the lookup below: a one-pixel column
  // drawn out fills each row with one value; an unscaled width whose source
  // columns all lie inside src is a plain row copy.
  if (srcRect.width() == 1) {
    const int sx = std::clamp(srcRect.left, 0, src.width() - 1);
    for (int y = clip.top; y < clip.bottom; ++y)
      std::fill_n(dst.scanline(y) + clip.left, clip.width(), sourceRow(y)[sx]);
    return;
  }
  if (srcRect.width() == dstRect.width()) {
    const int sx0 = srcRect.left + (clip.left - dstRect.left);
    if (sx0 >= 0 && sx0 + clip.width() <= src.width()) {
      for (int y = clip.top; y < clip.bottom; ++y)
        std::memmove(dst.scanline(y) + clip.left, sourceRow(y) + sx0,
                    std::size_t(clip.width()) * sizeof(Pixel));
      return;
    }
  }
  // Column lookup once per call; rows reuse it.
  thread_local std::vector<int> columns;
  columns.resize(std::size_t(clip.width()));
  for (int x = clip.left; x < clip.right; ++x) {
    int sx = srcRect.left + int((x - dstRect.left + 0.5) * sxScale);
    columns[std::size_t(x - clip.left)] = std::clamp(sx, 0, src.width() - 1);
  }
  for (int y = clip.top; y < clip.bottom; ++y) {
    int sy = srcRect.top + int((y - dstRect.top + 0.5) * syScale);
    sy = std::clamp(sy, 0, src.height() - 1);
    const Pixel* in = src.scanline(sy);
    Pixel* out = dst.scanline(y) + clip.left;
    for (int i = 0; i < clip.width(); ++i) out[i] = in[columns[std::size_t(i)]];
  }
}

void blit(Bitmap32& dst, Rect dstRect, const Bitmap32& src, Rect srcRect) {
  if (dstRect.isEmpty() || srcRect.isEmpty()) return;
  if (dstRect.size() == srcRect.size()) {
    copyRect(dst, {dstRect.left, dstRect.top}, src, srcRect);
  } else {
    stretchRect(dst, dstRect, src, srcRect);
  }
}

void fillRect(Bitmap32& dst, Rect r, Pixel p) {
  const Rect c = r.clippedTo(dst.size());
  if (c.isEmpty()) return;
  for (int y = c.top; y < c.bottom; ++y) std::fill_n(dst.scanline(y) + c.left, c.width(), p);
}

}  // namespace lantern
