/*
 * Resamples each source row along the width once, into one of two line buffers chosen by the row's
 * parity, then mixes the two buffered lines a destination row needs as soon as that row's lower
 * neighbour has arrived. The column and row taps are all computed up front from tapAt.
 */
#include "core/SmoothScaler.h"

#include <cassert>

#include "core/CpuClones.h"

namespace lantern {
namespace {

std::vector<Tap> tapsOf(int from, int to, int first, int count) {
  std::vector<Tap> taps(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) taps[std::size_t(i)] = tapAt(first + i, to, from);
  return taps;
}

// Each pixel mixed with its own weight: the compiler runs several at once.
LS_CPU_CLONES void mixEach(Pixel* __restrict out, const Pixel* __restrict a, const Pixel* __restrict b,
                           const unsigned* __restrict w, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) out[i] = lerpRGB(a[i], b[i], w[i]);
}

LS_CPU_CLONES void mixAll(Pixel* __restrict out, const Pixel* __restrict a, const Pixel* __restrict b, unsigned w,
                          std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) out[i] = 0xFF000000u | lerpRGB(a[i], b[i], w);
}

}  // namespace

SmoothScaler::SmoothScaler(Size from, Size to, Rect part)
    : part_(part),
      cols_(tapsOf(from.width, to.width, part.left, part.width())),
      rows_(tapsOf(from.height, to.height, part.top, part.height())) {
  assert(!from.isEmpty() && !part.isEmpty() && part.clippedTo(to) == part);
  const std::size_t n = cols_.size();
  for (auto& line : lines_) line.resize(n);
  left_.resize(n);
  right_.resize(n);
  weight_.resize(n);
  out_.resize(n);
  // The column weights are copied out so that mixEach reads them as one contiguous array.
  for (std::size_t i = 0; i < n; ++i) weight_[i] = cols_[i].w;
}

void SmoothScaler::addRow(int y, const Pixel* row, const RowOut& out) {
  // Rows above the next part row's first neighbour are read by none.
  if (done() || y < rows_[next_].i0) return;
  const std::size_t n = cols_.size();
  for (std::size_t i = 0; i < n; ++i) {
    left_[i] = row[cols_[i].i0];
    right_[i] = row[cols_[i].i1];
  }
  mixEach(lines_[y & 1].data(), left_.data(), right_.data(), weight_.data(), n);
  // Emits every part row whose lower neighbour is y; e.g. tap {1, 2, 64} is emitted when row 2
  // arrives, mixing lines_[1] and lines_[0] with weight 64.
  for (; next_ < rows_.size() && rows_[next_].i1 <= y; ++next_) {
    const Tap t = rows_[next_];
    // Both neighbours must still be among the two rows held, y and y - 1.
    assert(t.i0 >= y - 1);
    mixAll(out_.data(), lines_[t.i0 & 1].data(), lines_[t.i1 & 1].data(), t.w, n);
    out(part_.top + int(next_), out_.data());
  }
}

}  // namespace lantern
