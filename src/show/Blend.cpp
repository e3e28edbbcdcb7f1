#include "show/Blend.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/CpuClones.h"
#include "core/SmoothTaps.h"

namespace lantern {
namespace {

constexpr Pixel kRB = 0x00FF00FF;

inline unsigned lerpByte(unsigned a, unsigned b, unsigned w) { return (a * (256 - w) + b * w) >> 8; }

// A picture as the draw reads it: the pixels held, where they lie in the
// whole picture, and the whole picture's size.
struct Source {
  const Bitmap32& pixels;
  Point at;
  Size whole;
};

// Pixel centres of dst [dstStart, dstStart + count) mapped into the source
// that covers dstLen destination pixels from dstOrigin: the whole picture
// is srcLen long, the part held starts at `at` and is `held` long.
void buildTaps(std::vector<Tap>& taps, int dstOrigin, int dstLen, int dstStart, int count, int srcLen,
               int at, int held) {
  taps.resize(std::size_t(count));
  for (int i = 0; i < count; ++i) {
    Tap t = tapAt(dstStart + i - dstOrigin, dstLen, srcLen);
    // A part holds every pixel its draw reads (smoothSourceSpan).
    t.i0 = std::clamp(t.i0 - at, 0, held - 1);
    t.i1 = std::clamp(t.i1 - at, 0, held - 1);
    taps[std::size_t(i)] = t;
  }
}

struct Taps {
  std::vector<Tap> cols, rows;
};

// The four neighbours of each pixel of a destination row, gathered from the
// two source rows, and the columns' weights: mixed in one pass that the
// compiler runs several pixels at a time.
struct Neighbours {
  std::vector<Pixel> top0, top1, bottom0, bottom1;
  std::vector<unsigned> weight;

  void prepare(const std::vector<Tap>& cols) {
    const std::size_t n = cols.size();
    top0.resize(n);
    top1.resize(n);
    bottom0.resize(n);
    bottom1.resize(n);
    weight.resize(n);
    for (std::size_t i = 0; i < n; ++i) weight[i] = cols[i].w;
  }
};

LS_CPU_CLONES void mixRow(Pixel* __restrict out, const Neighbours& near, unsigned wy, int n) {
  const Pixel* __restrict t0 = near.top0.data();
  const Pixel* __restrict t1 = near.top1.data();
  const Pixel* __restrict b0 = near.bottom0.data();
  const Pixel* __restrict b1 = near.bottom1.data();
  const unsigned* __restrict w = near.weight.data();
  for (int i = 0; i < n; ++i) {
    const Pixel top = lerpRGB(t0[i], t1[i], w[i]);
    const Pixel bottom = lerpRGB(b0[i], b1[i], w[i]);
    out[i] = 0xFF000000u | lerpRGB(top, bottom, wy);
  }
}

void blendClipped(const Source& picture, Bitmap32& target, Rect rect, const Source* mask, Rect clip) {
  if (rect.isEmpty() || picture.whole.isEmpty()) return;
  if (mask && mask->whole.isEmpty()) return;  // an empty mask shows nothing
  clip = clip.intersected(rect);
  if (clip.isEmpty() || picture.pixels.isEmpty() || (mask && mask->pixels.isEmpty())) return;

  thread_local Taps pic, msk;
  thread_local Neighbours near;
  buildTaps(pic.cols, rect.left, rect.width(), clip.left, clip.width(), picture.whole.width, picture.at.x,
            picture.pixels.width());
  buildTaps(pic.rows, rect.top, rect.height(), clip.top, clip.height(), picture.whole.height, picture.at.y,
            picture.pixels.height());
  if (mask) {
    buildTaps(msk.cols, rect.left, rect.width(), clip.left, clip.width(), mask->whole.width, mask->at.x,
              mask->pixels.width());
    buildTaps(msk.rows, rect.top, rect.height(), clip.top, clip.height(), mask->whole.height, mask->at.y,
              mask->pixels.height());
  }

  // Drawn at its own width, each destination pixel reads one source pixel
  // (every weight 0): a row read at a weight of 0 too is the source row, made
  // opaque. That is the usual draw of a picture decoded at its drawn size.
  const int n = clip.width();
  const bool columnsUnscaled = std::all_of(pic.cols.begin(), pic.cols.end(), [&](const Tap& t) {
    return t.w == 0 && t.i0 == pic.cols.front().i0 + int(&t - pic.cols.data());
  });
  if (!mask) near.prepare(pic.cols);
  for (int y = clip.top; y < clip.bottom; ++y) {
    const Tap ty = pic.rows[std::size_t(y - clip.top)];
    const Pixel* p0 = picture.pixels.scanline(ty.i0);
    const Pixel* p1 = picture.pixels.scanline(ty.i1);
    Pixel* out = target.scanline(y) + clip.left;
    if (!mask && columnsUnscaled && ty.w == 0) {
      const Pixel* in = p0 + pic.cols.front().i0;
      for (int i = 0; i < n; ++i) out[i] = 0xFF000000u | in[i];
      continue;
    }
    if (!mask) {
      for (int i = 0; i < n; ++i) {
        const Tap tx = pic.cols[std::size_t(i)];
        near.top0[std::size_t(i)] = p0[tx.i0];
        near.top1[std::size_t(i)] = p0[tx.i1];
        near.bottom0[std::size_t(i)] = p1[tx.i0];
        near.bottom1[std::size_t(i)] = p1[tx.i1];
      }
      mixRow(out, near, ty.w, n);
      continue;
    }
    const Tap my = msk.rows[std::size_t(y - clip.top)];
    const Pixel* m0 = mask->pixels.scanline(my.i0);
    const Pixel* m1 = mask->pixels.scanline(my.i1);
    for (int i = 0; i < n; ++i) {
      const Tap mx = msk.cols[std::size_t(i)];
      const unsigned mt = lerpByte(m0[mx.i0] & 0xFF, m0[mx.i1] & 0xFF, mx.w);
      const unsigned mb = lerpByte(m1[mx.i0] & 0xFF, m1[mx.i1] & 0xFF, mx.w);
      const unsigned a = lerpByte(mt, mb, my.w);
      if (a == 0) continue;
      const Tap tx = pic.cols[std::size_t(i)];
      const Pixel top = lerpRGB(p0[tx.i0], p0[tx.i1], tx.w);
      const Pixel bottom = lerpRGB(p1[tx.i0], p1[tx.i1], tx.w);
      const Pixel src = lerpRGB(top, bottom, ty.w);
      out[i] = 0xFF000000u | lerpRGB(out[i], src, a + (a >> 7));
    }
  }
}

Source sourceOf(const Bitmap32& b) { return {b, {}, b.size()}; }
Source sourceOf(const PicturePart& p) { return {p.pixels, p.at, p.whole}; }

}  // namespace

void BlendPicture(const Bitmap32& picture, Bitmap32& target, Rect rect, const Bitmap32* mask) {
  const Source m = mask ? sourceOf(*mask) : sourceOf(picture);
  blendClipped(sourceOf(picture), target, rect, mask ? &m : nullptr, target.rect());
}

void BlendPicture(const PicturePart& picture, Bitmap32& target, Rect rect, const PicturePart* mask) {
  const Source m = mask ? sourceOf(*mask) : sourceOf(picture);
  blendClipped(sourceOf(picture), target, rect, mask ? &m : nullptr, target.rect());
}

void StretchDrawSmooth(const Bitmap32& graphic, Bitmap32& canvas, Rect rect, int W, int H) {
  if (W <= 0 || H <= 0) return;
  blendClipped(sourceOf(graphic), canvas, rect, nullptr, Rect{0, 0, W, H}.clippedTo(canvas.size()));
}

Span smoothSourceSpan(int srcLen, int dstLen, Span dst) {
  dst = {std::max(dst.left, 0), std::min(dst.right, dstLen)};
  if (srcLen <= 0 || dst.isEmpty()) return {};
  return {tapAt(dst.left, dstLen, srcLen).i0, tapAt(dst.right - 1, dstLen, srcLen).i1 + 1};
}

void drawUnscaled(const Bitmap32& picture, Bitmap32& canvas, Point at, Size clip) {
  const Rect area = Rect::fromSize(clip).clippedTo(canvas.size());
  const Rect r = Rect::fromXYWH(at.x, at.y, picture.width(), picture.height()).intersected(area);
  if (r.isEmpty()) return;
  for (int y = r.top; y < r.bottom; ++y) {
    const Pixel* in = picture.scanline(y - at.y) + (r.left - at.x);
    Pixel* out = canvas.scanline(y) + r.left;
    for (int i = 0; i < r.width(); ++i) {
      const Pixel s = in[i];
      const unsigned sa = s >> 24;
      if (sa == 255) {
        out[i] = s;
      } else if (sa != 0) {
        // Source over destination, premultiplied: d = s + d * (255 - sa) / 255,
        // two channels at a time, rounded.
        const Pixel keep = 255 - sa;
        const Pixel d = out[i];
        Pixel rb = (d & kRB) * keep + 0x00800080u;
        rb = ((rb + ((rb >> 8) & kRB)) >> 8) & kRB;
        Pixel ag = ((d >> 8) & kRB) * keep + 0x00800080u;
        ag = ((ag + ((ag >> 8) & kRB)) >> 8) & kRB;
        out[i] = s + (rb | (ag << 8));
      }
    }
  }
}

void premultiplyRow(Pixel* row, int count) {
  for (int i = 0; i < count; ++i) {
    const Pixel p = row[i];
    const unsigned a = p >> 24;
    if (a == 255) continue;
    if (a == 0) {
      row[i] = 0;
      continue;
    }
    // c * a / 255, rounded as Qt premultiplies (half a step low at a few
    // values), so that pictures read straight match Qt's.
    auto mul = [a](unsigned c) {
      const unsigned t = c * a;
      return (t + (t >> 8) + 0x80) >> 8;
    };
    row[i] = (Pixel(a) << 24) | (mul((p >> 16) & 0xFF) << 16) | (mul((p >> 8) & 0xFF) << 8) |
             mul(p & 0xFF);
  }
}

}  // namespace lantern
