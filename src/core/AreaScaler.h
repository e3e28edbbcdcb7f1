#pragma once
// Shrinks a picture that arrives row by row, top to bottom, by area
// averaging: every destination pixel is the mean of the source area it
// covers, partial pixels weighted by the part they cover. Only one source
// row and two destination rows of sums are held, so a picture of any height
// passes through in memory proportional to its width.
//
//   AreaScaler s(source, target.size());
//   for each source row y: s.addRow(row, [&](int r, const Pixel* out) { ... });
//
// Channels are averaged independently, so premultiplied pixels stay
// premultiplied. Each direction may keep its size (the scaler then only
// copies along it) but never grows.
#include <cstdint>
#include <functional>
#include <vector>

#include "core/Bitmap32.h"

namespace lantern {

class AreaScaler {
 public:
  // Receives destination row r (0..to.height-1, in order) of to.width pixels.
  using RowOut = std::function<void(int r, const Pixel* row)>;

  // from.width >= to.width > 0 and from.height >= to.height > 0.
  AreaScaler(Size from, Size to);

  // The next source row (from.width pixels). Emits every destination row it
  // completes; the last source row completes the last destination row.
  void addRow(const Pixel* row, const RowOut& out);
  // The same row `count` times (what a file never delivered): the same
  // result as as many addRow calls, at the cost of the rows it completes.
  void addRows(const Pixel* row, int count, const RowOut& out);

  [[nodiscard]] int rowsAdded() const { return y_; }

 private:
  struct Column {
    int dest;        // first destination column the source column falls in
    std::uint32_t w;  // its weight there; the rest (to.width - w) goes to dest + 1
  };

  void reduce(const Pixel* row);  // into line_
  void step(const RowOut& out);   // adds line_ as the next source row

  Size from_, to_;
  std::vector<Column> columns_;
  std::vector<std::uint64_t> line_;     // the current row, reduced horizontally
  std::vector<std::uint64_t> acc_[2];   // destination rows r_ and r_ + 1
  std::vector<Pixel> out_;
  int y_ = 0;  // source rows added
  int r_ = 0;  // destination row being summed in acc_[0]
};

}  // namespace lantern
