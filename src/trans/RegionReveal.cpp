#include "trans/RegionReveal.h"

#include <algorithm>
#include <atomic>
#include <utility>

namespace lantern::trans {
namespace {

std::atomic<bool> gCopyWholeRegions{false};

// Skipping what is already revealed costs two region operations, linear in
// the spans involved; it pays when the frame covers many pixels per span.
constexpr std::int64_t kPixelsPerSpanWorthSkipping = 32;

constexpr std::size_t kMaxReservedRows = 1 << 13;
constexpr std::size_t kMaxReservedSpans = 1 << 18;

}  // namespace

void setRegionRevealCopiesWholeRegions(bool on) { gCopyWholeRegions = on; }

RegionReveal::RegionReveal(EffectContext& ctx, int shapesPerRow)
    : ctx_(ctx), builder_(ctx.newPicture.rect()), picture_(Region::fromRect(ctx.newPicture.rect())) {
  ctx_.work().assign(ctx_.oldPicture);
  // Enough for screens up to 4K with 50 shapes a row; larger or odd pictures
  // (a very tall, narrow one) grow the buffers when they need to instead.
  const auto rows = std::min<std::size_t>(std::size_t(ctx.height()), kMaxReservedRows);
  const std::size_t spans = std::min<std::size_t>(
      {rows * std::size_t(std::max(shapesPerRow, 1)), ctx.newPicture.pixelCount(), kMaxReservedSpans});
  builder_.reserve(rows, spans);
  for (Region* r : {&shapes_, &frame_, &fresh_, &revealed_, &scratch_}) r->reserve(rows, spans);
}

RegionBuilder& RegionReveal::shapes() {
  builder_.reset(ctx_.newPicture.rect());
  return builder_;
}

void RegionReveal::reveal(Fill fill) {
  builder_.buildInto(shapes_);
  if (fill == Fill::Shapes) {
    copyRegion(shapes_);
  } else {
    Region::combine(picture_, shapes_, RegionOp::Xor, frame_);
    copyRegion(frame_);
  }
}

void RegionReveal::copyRegion(const Region& frame) {
  if (frame.isEmpty()) return;
  const auto spans = std::int64_t(frame.spanCount() + revealed_.spanCount());
  if (gCopyWholeRegions || frame.area() < kPixelsPerSpanWorthSkipping * spans) {
    // Small or fragmented: copy it all. Leaving it out of revealed_ is safe,
    // as revealed_ only has to be a part of what the new picture shows.
    copyThroughRegion(ctx_.work(), ctx_.newPicture, frame);
    return;
  }
  Region::combine(frame, revealed_, RegionOp::Subtract, fresh_);
  copyThroughRegion(ctx_.work(), ctx_.newPicture, fresh_);
  Region::combine(revealed_, frame, RegionOp::Union, scratch_);
  std::swap(revealed_, scratch_);
}

void RegionReveal::paint() { ctx_.paintRect(PictureSource::Work, ctx_.work().rect()); }

}  // namespace lantern::trans
