#include "core/Blit.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/ColumnGather.h"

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

void stretchRect(Bitmap32& dst, Rect dstRect, const Bitmap32& src, Rect srcRect, RowSplitter* rows) {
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
  thread_local std::vector<int> lookup;
  const int width = clip.width();
  lookup.resize(std::size_t(width));
  for (int x = clip.left; x < clip.right; ++x) {
    int sx = srcRect.left + int((x - dstRect.left + 0.5) * sxScale);
    lookup[std::size_t(x - clip.left)] = std::clamp(sx, 0, src.width() - 1);
  }
  const int* const columns = lookup.data();  // this thread's, also for a helper
  // Within one picture a row may be written while it is read: one pixel at
  // a time, in order.
  const GatherPath path = &dst == &src ? GatherPath::Plain : GatherPath::Fast;
  // The rows a few ahead are fetched early: a frame drawn at its pace finds
  // both pictures out of the cache, and the gathered source columns are not
  // a run the processor's own prefetcher follows. Every cache line a source
  // row uses is touched (steps of at most 15 source pixels; the columns grow
  // by sxScale from one to the next), and the whole destination span.
  constexpr int kRowsAhead = 4;
  constexpr int kLine = 64;
  const int columnStep = std::max(1, int(15 / sxScale));
  const std::size_t rowBytes = std::size_t(width) * sizeof(Pixel);
  const auto fetchRow = [&](int y) {
    const Pixel* in = sourceRow(y);
    for (int i = 0; i < width; i += columnStep) __builtin_prefetch(in + columns[i], 0, 0);
    __builtin_prefetch(in + columns[width - 1], 0, 0);
    const char* out = reinterpret_cast<const char*>(dst.scanline(y) + clip.left);
    for (std::size_t b = 0; b < rowBytes; b += kLine) __builtin_prefetch(out + b, 1, 0);
  };
  // Rows [first, last): each is drawn from src alone, so a splitter may share
  // them out (an enlarged row copies the one above only inside one call).
  const auto draw = [&](int first, int last) {
    for (int y = first; y < std::min(first + kRowsAhead, last); ++y) fetchRow(y);
    const Pixel* previousIn = nullptr;
    for (int y = first; y < last; ++y) {
      if (y + kRowsAhead < last) fetchRow(y + kRowsAhead);
      const Pixel* in = sourceRow(y);
      Pixel* out = dst.scanline(y) + clip.left;
      if (in == previousIn && &dst != &src) {
        // An enlarged source row again: the row above has its pixels.
        std::memcpy(out, out - dst.pitch(), rowBytes);
        continue;
      }
      gatherColumns(out, in, src.width(), columns, width, path);
      previousIn = in;
    }
  };
  drawRows(&dst == &src ? nullptr : rows, clip.top, clip.bottom, width, draw);
}

void blit(Bitmap32& dst, Rect dstRect, const Bitmap32& src, Rect srcRect, RowSplitter* rows) {
  if (dstRect.isEmpty() || srcRect.isEmpty()) return;
  if (dstRect.size() == srcRect.size()) {
    copyRect(dst, {dstRect.left, dstRect.top}, src, srcRect);
  } else {
    stretchRect(dst, dstRect, src, srcRect, rows);
  }
}

void fillRect(Bitmap32& dst, Rect r, Pixel p) {
  const Rect c = r.clippedTo(dst.size());
  if (c.isEmpty()) return;
  for (int y = c.top; y < c.bottom; ++y) std::fill_n(dst.scanline(y) + c.left, c.width(), p);
}

}  // namespace lantern
