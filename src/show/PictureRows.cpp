#include "show/PictureRows.h"

#include <algorithm>
#include <cassert>

#include "show/PictureLoader.h"

namespace lantern {

Size keptSize(Size decoded, Size drawn) {
  auto along = [](int d, int drawnLen) { return drawnLen > 0 && d > 2 * std::int64_t(drawnLen) ? drawnLen : d; };
  if (drawn.isEmpty()) return decoded;
  return {along(decoded.width, drawn.width), along(decoded.height, drawn.height)};
}

void PictureRows::begin(Size decoded) {
  decoded_ = decoded;
  y_ = 0;
  sums_.reset();
  const Size kept = keptSize(decoded, drawn_);
  out_.resize(kept.width, kept.height);
  if (kept == decoded) {
    scaler_.reset();
    return;
  }
  scaler_.emplace(decoded, kept);
  row_.resize(std::size_t(decoded.width));
}

Pixel* PictureRows::next() {
  assert(y_ < decoded_.height);
  return scaler_ ? row_.data() : out_.scanline(y_);
}

void PictureRows::checkCancel() const {
  if (cancelled()) throw LoadCancelled();
}

void PictureRows::commit() {
  checkCancel();
  if (scaler_) {
    scaler_->addRow(row_.data(), [this](int r, const Pixel* px) {
      std::copy_n(px, out_.width(), out_.scanline(r));
    });
  }
  ++y_;
}

void PictureRows::finish(Pixel fill) {
  while (y_ < decoded_.height) {
    std::fill_n(next(), decoded_.width, fill);
    commit();
  }
}

void PictureRows::beginScattered(Size decoded) {
  decoded_ = decoded;
  y_ = 0;
  scaler_.reset();
  const Size kept = keptSize(decoded, drawn_);
  if (kept == decoded) {
    sums_.reset();
    out_.resize(kept.width, kept.height);
  } else {
    out_.clear();
    sums_.emplace(decoded, kept);
  }
}

void PictureRows::put(int y, const Pixel* px, int x0, int dx, int n) {
  checkCancel();
  if (n < 0) n = decoded_.width;
  if (y < 0 || y >= decoded_.height || x0 < 0 || dx <= 0) return;
  n = int(std::min<std::int64_t>(n, (std::int64_t(decoded_.width) - x0 + dx - 1) / dx));
  if (n <= 0) return;
  if (sums_) {
    sums_->add(y, x0, dx, px, n);
  } else {
    Pixel* row = out_.scanline(y) + x0;
    if (dx == 1) {
      std::copy_n(px, n, row);
    } else {
      for (int i = 0; i < n; ++i) row[std::size_t(i) * std::size_t(dx)] = px[i];
    }
  }
}

void PictureRows::finish() {
  if (sums_) {
    sums_->finish(out_);
    sums_.reset();
  }
}

}  // namespace lantern
