#pragma once
// Area averaging for pixels that arrive in any order: interlaced pictures
// deliver rows out of order, or every eighth pixel of a row at a time. The
// box filter is linear, so each source pixel can be added on its own to the
// destination pixels it covers, with the same weights as AreaScaler.h. Sums
// are held for the whole destination (16 bytes a pixel), never for the
// source.
//
//   AreaAccumulator acc(source, target);
//   acc.add(y, x0, dx, px, n);   // any order, each source pixel once
//   acc.finish(out);             // out is resized to target
//
// Source pixels never added count as 0. Only a part of the target may be
// kept: sums are then held for that part alone, and pixels that fall
// wholly outside it cost a bounds check. Runs of identical rows (what a
// file never delivers) are added at once.
#include <vector>

#include "core/Bitmap32.h"

namespace lantern {

class AreaAccumulator {
 public:
  // from.width >= to.width > 0 and from.height >= to.height > 0. keep: the
  // part of the target that is kept (clipped to it; may be empty).
  AreaAccumulator(Size from, Size to, Rect keep);
  AreaAccumulator(Size from, Size to) : AreaAccumulator(from, to, Rect::fromSize(to)) {}

  // n pixels of source row y, pixel i at column x0 + i * dx (dx > 0).
  void add(int y, int x0, int dx, const Pixel* px, int n);
  // The same whole row (from.width pixels) on each source row y0 <= y < y1:
  // the row is reduced across once and weighted by each target row's share
  // of the run, which costs the kept part once, not the run's pixels.
  void addRows(int y0, int y1, const Pixel* row);

  // The averages of the kept part, rounded to the nearest; out takes its size.
  void finish(Bitmap32& out) const;
  // Row y of them (counted in the kept part), keep.width pixels.
  void finishRow(int y, Pixel* out) const;

 private:
  struct Split {
    int dest;      // first destination pixel the source pixel falls in
    float first;   // its share there
    float second;  // its share in dest + 1 (0 when it lies wholly in dest)
  };
  static std::vector<Split> splits(int from, int to);

  Size from_, to_;
  Rect keep_;
  std::vector<Split> columns_, rows_;
  std::vector<float> sums_;  // keep.width * keep.height * 4 channels
};

}  // namespace lantern
