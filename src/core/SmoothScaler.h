#pragma once
// The smooth (bilinear) stretch of a picture that arrives row by row, top
// to bottom: the pixels of `part` of the picture stretched to `to`, each
// made opaque, exactly as the smooth draw (Blend.h) computes them. Only two
// source rows, already resampled along the width, are held.
//
//   SmoothScaler s(source, drawn, part);
//   for each source row y: s.addRow(y, row, [&](int r, const Pixel* out) { ... });
//
// A picture resampled this way is then drawn at its own size, which copies
// it: the memory of a picture shrunk a little follows its drawn size.
#include <functional>
#include <vector>

#include "core/Bitmap32.h"
#include "core/SmoothTaps.h"
#include "core/Span.h"

namespace lantern {

class SmoothScaler {
 public:
  // Receives destination row r (counted in `to`, in order) of part.width()
  // pixels: the columns of part.
  using RowOut = std::function<void(int r, const Pixel* row)>;

  // part lies inside the `to`-sized picture and is not empty; from is not
  // empty.
  SmoothScaler(Size from, Size to, Rect part);

  // The source rows the part reads.
  [[nodiscard]] Span sourceRows() const { return {rows_.front().i0, rows_.back().i1 + 1}; }

  // Source row y (from.width pixels). Rows come in increasing y; each one
  // the part reads must come, others are passed over. Emits every part row
  // it completes.
  void addRow(int y, const Pixel* row, const RowOut& out);

  [[nodiscard]] bool done() const { return next_ == rows_.size(); }

 private:
  Rect part_;
  std::vector<Tap> cols_, rows_;
  std::vector<Pixel> lines_[2];  // source rows y resampled along the width, at y & 1
  std::vector<Pixel> left_, right_;
  std::vector<unsigned> weight_;
  std::vector<Pixel> out_;
  std::size_t next_ = 0;  // the part row to emit next, from part.top
};

}  // namespace lantern
