#include "trans/AlphaBlend.h"

#include "core/CpuClones.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace lantern::trans {
namespace {

// The reference: exact integer rounding of x / 255 (x / 255 is never a half,
// so adding 127 rounds to nearest).
void blendPlain(Pixel* out, const Pixel* fg, const Pixel* bg, std::size_t count, unsigned a) {
  for (std::size_t i = 0; i < count; ++i) {
    const Pixel f = fg[i], b = bg[i];
    Pixel r = 0;
    for (int shift = 0; shift < 32; shift += 8) {
      const unsigned fc = (f >> shift) & 0xFF, bc = (b >> shift) & 0xFF;
      r |= Pixel((fc * a + bc * (255 - a) + 127) / 255) << shift;
    }
    out[i] = r;
  }
}

// The fast loop works on bytes in 16-bit lanes: t = f*a + b*(255-a) + 128 is
// at most 65153, and (t + (t >> 8)) >> 8 is round(x / 255) over that range.
// No __restrict: out may be one of the inputs.
LS_CPU_CLONES_WIDE
void blendBytes(std::uint8_t* out, const std::uint8_t* fg, const std::uint8_t* bg, std::size_t n,
                std::uint16_t a) {
  const std::uint16_t ia = std::uint16_t(255 - a);
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint16_t t = std::uint16_t(fg[i] * a + bg[i] * ia + 128);
    out[i] = std::uint8_t((t + (t >> 8)) >> 8);
  }
}

LS_CPU_CLONES_WIDE
void setOpaque(Pixel* p, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) p[i] |= 0xFF000000u;
}

void blendFast(Pixel* out, const Pixel* fg, const Pixel* bg, std::size_t count, unsigned a) {
  blendBytes(reinterpret_cast<std::uint8_t*>(out), reinterpret_cast<const std::uint8_t*>(fg),
             reinterpret_cast<const std::uint8_t*>(bg), count * 4, std::uint16_t(a));
}

// A short row of the backdrop colour, reused chunk by chunk along the row.
constexpr std::size_t kColorChunk = 256;

}  // namespace

void blendRow(Pixel* out, const Pixel* fg, const Pixel* bg, std::size_t count, int alpha,
              BlendPath path) {
  const unsigned a = unsigned(std::clamp(alpha, 0, 255));
  if (path == BlendPath::Plain) {
    blendPlain(out, fg, bg, count, a);
  } else {
    blendFast(out, fg, bg, count, a);
  }
}

void blendRowOverColor(Pixel* out, const Pixel* fg, Pixel bg, std::size_t count, int alpha,
                       BlendPath path) {
  std::array<Pixel, kColorChunk> backdrop;
  backdrop.fill(bg);
  for (std::size_t i = 0; i < count; i += kColorChunk) {
    const std::size_t n = std::min(kColorChunk, count - i);
    blendRow(out + i, fg + i, backdrop.data(), n, alpha, path);
  }
}

void blendPictures(Bitmap32& out, const Bitmap32& fg, const Bitmap32& bg, int alpha,
                   BlendPath path, RowSplitter* rows) {
  const Rect area = out.rect().intersected(fg.rect()).intersected(bg.rect());
  if (area.isEmpty()) return;
  drawRows(rows, 0, area.bottom, area.right, [&](int first, int last) {
    for (int y = first; y < last; ++y)
      blendRow(out.scanline(y), fg.scanline(y), bg.scanline(y), std::size_t(area.right), alpha, path);
  });
}

void blendPictureOverColor(Bitmap32& out, const Bitmap32& fg, Pixel bg, int alpha,
                           BlendPath path, RowSplitter* rows) {
  const Rect area = out.rect().intersected(fg.rect());
  if (area.isEmpty()) return;
  drawRows(rows, 0, area.bottom, area.right, [&](int first, int last) {
    for (int y = first; y < last; ++y)
      blendRowOverColor(out.scanline(y), fg.scanline(y), bg, std::size_t(area.right), alpha, path);
  });
}

void makeOpaque(Bitmap32& picture) {
  for (int y = 0; y < picture.height(); ++y)
    setOpaque(picture.scanline(y), std::size_t(picture.width()));
}

}  // namespace lantern::trans
