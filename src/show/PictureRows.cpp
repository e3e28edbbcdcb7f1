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

}  // namespace lantern
