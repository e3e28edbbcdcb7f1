/*
 * Implements the sink between decoders and a PixelStore. begin() and beginScattered() work out the
 * kept size and the part to keep, then choose a route: rows decoded straight into the store, rows
 * copied from a scratch row, area-shrunk by AreaScaler, stretched by SmoothScaler, or, for
 * scattered pixels that are shrunk, summed in AreaAccumulator until finish(). keep() is where the
 * in-order routes meet: it crops each kept row to the part, filters it and reports it done. y_
 * counts decoded rows delivered and keptRows_ counts finished kept rows, which partDone() compares
 * with the part's bottom.
 */
#include "show/PictureRows.h"

#include <algorithm>
#include <cassert>

#include "show/Blend.h"
#include "show/PictureLoader.h"

namespace lantern {

// Example: decoded 1000×750 drawn at 300×600. The width gives 300 because 1000 > 600; the height
// stays 750 because 750 ≤ 1200. The doubling is done in 64 bits to avoid overflow, and a drawn
// length of 0 keeps that decoded length.
Size keptSize(Size decoded, Size drawn) {
  auto along = [](int d, int drawnLen) { return drawnLen > 0 && d > 2 * std::int64_t(drawnLen) ? drawnLen : d; };
  if (drawn.isEmpty()) return decoded;
  return {along(decoded.width, drawn.width), along(decoded.height, drawn.height)};
}

Rect keptPart(Size kept, Size drawn, const ShownPart& shown) {
  if (drawn.isEmpty()) drawn = kept;
  const Rect seen = shown.seen.clippedTo(drawn);
  if (seen.isEmpty() || kept.isEmpty()) return {};
  Span cols = smoothSourceSpan(kept.width, drawn.width, {seen.left, seen.right});
  const Span rows = smoothSourceSpan(kept.height, drawn.height, {seen.top, seen.bottom});
  // The part is stated in as-decoded columns, so a mirror reflects it: with width 1000, drawn
  // columns [100, 300) read decoded columns [700, 900).
  if (shown.filter == PictureFilter::Mirror) cols = {kept.width - cols.right, kept.width - cols.left};
  return {cols.left, rows.left, cols.right, rows.right};
}

// Shared by both entry points: it resets every route and sizes row_, the scratch row, to one
// decoded row.
void PictureRows::start(Size decoded) {
  decoded_ = decoded;
  y_ = 0;
  keptRows_ = 0;
  scaler_.reset();
  sums_.reset();
  smooth_.reset();
  kept_ = keptSize(decoded, drawn_);
  part_ = shown_ ? keptPart(kept_, drawn_, *shown_) : Rect::fromSize(kept_);
  if (part_.isEmpty()) part_ = {};
  row_.resize(std::size_t(decoded.width));
}

void PictureRows::begin(Size decoded) {
  start(decoded);
  // Stretched on the way when that holds fewer pixels than the kept part.
  const Rect seen = shown_ ? shown_->seen.clippedTo(drawn_) : Rect{};
  // The stretch is used only when the kept picture is not already at the drawn size and the seen
  // area has fewer pixels than the kept part.
  if (!seen.isEmpty() && !part_.isEmpty() && drawn_ != kept_ && seen.size().area() < part_.size().area())
    smooth_.emplace(kept_, drawn_, seen);
  out_.start(smooth_ ? seen.size() : part_.size());
  if (kept_ != decoded) scaler_.emplace(decoded, kept_);
  // Without scaling, and with the part spanning every column, the decoder writes part rows
  // straight into the store. Rows outside the part still go to row_.
  direct_ = !scaler_ && !smooth_ && part_.left == 0 && part_.right == decoded.width;
  ordered_ = true;
}

Rect PictureRows::placed() const {
  if (smooth_) return shown_->seen.clippedTo(drawn_);
  if (filter() == PictureFilter::Mirror)
    return {kept_.width - part_.right, part_.top, kept_.width - part_.left, part_.bottom};
  return part_;
}

void PictureRows::rowDone(int r, Pixel* row) {
  filterRow(row, part_.width(), filter());
  out_.rowDone(r);
}

Pixel* PictureRows::next() {
  assert(y_ < decoded_.height);
  directRow_ = direct_ && y_ >= part_.top && y_ < part_.bottom ? out_.row(y_ - part_.top, true) : nullptr;
  return directRow_ ? directRow_ : row_.data();
}

void PictureRows::checkCancel() const {
  if (cancelled()) throw LoadCancelled();
}

void PictureRows::keep(int r, const Pixel* row) {
  keptRows_ = r + 1;
  if (r < part_.top || r >= part_.bottom) return;
  if (smooth_) {
    if (filter() != PictureFilter::None) {
      // The row belongs to the caller or the scaler, so it is copied before filtering. The filter
      // must run before stretching to match a draw of the filtered picture.
      filtered_.assign(row, row + kept_.width);
      filterRow(filtered_.data(), kept_.width, filter());
      row = filtered_.data();
    }
    const Rect at = placed();
    smooth_->addRow(r, row, [this, at](int d, const Pixel* px) {
      // The stretcher reports drawn rows, which are shifted by the placed rectangle's top into the
      // store.
      std::copy_n(px, at.width(), out_.row(d - at.top, true));
      out_.rowDone(d - at.top);
    });
    return;
  }
  Pixel* out = out_.row(r - part_.top, true);
  std::copy_n(row + part_.left, part_.width(), out);
  rowDone(r - part_.top, out);
}

void PictureRows::commit() {
  checkCancel();
  if (scaler_)
    scaler_->addRow(row_.data(), [this](int r, const Pixel* px) { keep(r, px); });
  else if (!direct_)
    keep(y_, row_.data());
  else if (directRow_)
    rowDone(y_ - part_.top, directRow_);
  ++y_;
  // When the scaler is used, keptRows_ is advanced inside keep(), once per kept row the scaler
  // finishes.
  if (!scaler_) keptRows_ = y_;
}

void PictureRows::commitRows(const Pixel* row, int count) {
  // Clamps to the rows still due; the same row is then kept once for each row the part covers.
  count = std::min(count, decoded_.height - y_);
  if (count <= 0) return;
  checkCancel();
  if (scaler_) {
    scaler_->addRows(row, count, [this](int r, const Pixel* px) { keep(r, px); });
  } else {
    for (int y = std::max(y_, part_.top); y < std::min(y_ + count, part_.bottom); ++y) keep(y, row);
  }
  y_ += count;
  if (!scaler_) keptRows_ = y_;
}

void PictureRows::finish(Pixel fill) {
  // Nothing to fill when every row has arrived or when the part is already complete.
  if (y_ >= decoded_.height || partDone()) return;
  std::fill(row_.begin(), row_.end(), fill);
  commitRows(row_.data(), decoded_.height - y_);
}

void PictureRows::beginScattered(Size decoded) {
  start(decoded);
  direct_ = false;
  ordered_ = false;
  if (kept_ == decoded) {
    out_.start(part_.size());
  } else {
    out_.drop();  // while the sums are held
    sums_.emplace(decoded, kept_, part_);
  }
}

void PictureRows::put(int y, const Pixel* px, int x0, int dx, int n) {
  checkCancel();
  if (n < 0) n = decoded_.width;
  if (y < 0 || y >= decoded_.height || x0 < 0 || dx <= 0) return;
  // Keeps only columns inside the row: ceil((width − x0) / dx). Width 10, x0 1, dx 2 gives 5
  // pixels, at columns 1, 3, 5, 7 and 9.
  n = int(std::min<std::int64_t>(n, (std::int64_t(decoded_.width) - x0 + dx - 1) / dx));
  if (n <= 0) return;
  if (sums_) {
    sums_->add(y, x0, dx, px, n);
    return;
  }
  if (y < part_.top || y >= part_.bottom) return;
  const int from = std::max(x0, part_.left);
  const int to = int(std::min<std::int64_t>(x0 + std::int64_t(n - 1) * dx + 1, part_.right));
  if (from >= to) return;
  const int r = y - part_.top;
  // whole only when this call writes the part's full row contiguously; otherwise the earlier
  // pixels of that row must stay.
  Pixel* row = out_.row(r, dx == 1 && from == part_.left && to == part_.right);
  if (dx == 1) {
    std::copy(px + (from - x0), px + (to - x0), row + (from - part_.left));
  } else {
    // The pixels i whose column x0 + i * dx lies in the part.
    for (int i = (from - x0 + dx - 1) / dx; i < n; ++i) {
      const int x = x0 + i * dx;
      if (x >= part_.right) break;
      row[x - part_.left] = px[i];
    }
  }
  out_.rowDone(r);
}

void PictureRows::putRows(int y0, int y1, const Pixel* row) {
  checkCancel();
  y0 = std::max(y0, 0);
  y1 = std::min(y1, decoded_.height);
  if (y0 >= y1) return;
  if (sums_) {
    sums_->addRows(y0, y1, row);
    return;
  }
  for (int y = std::max(y0, part_.top); y < std::min(y1, part_.bottom); ++y) keep(y, row);
}

void PictureRows::finish() {
  if (sums_) {
    // The store is started only after every pixel has been summed. Each row is then averaged,
    // filtered and reported in order.
    out_.start(part_.size());
    for (int r = 0; r < part_.height(); ++r) {
      Pixel* row = out_.row(r, true);
      sums_->finishRow(r, row);
      rowDone(r, row);
    }
    sums_.reset();
  } else if (filter() != PictureFilter::None) {
    // Unshrunk scattered pixels are filtered only here, once every put has landed; row(r, false)
    // keeps the pixels already written.
    for (int r = 0; r < part_.height(); ++r) rowDone(r, out_.row(r, false));
  }
}

}  // namespace lantern
