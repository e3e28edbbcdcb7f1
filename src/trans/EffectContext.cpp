#include "trans/EffectContext.h"

#include <algorithm>
#include <cstdlib>

#include "core/Blit.h"

namespace lantern::trans {

void BitmapTarget::copyFrom(const Bitmap32& src, Rect srcRect, Rect dstRect) {
  blit(canvas_, dstRect, src, srcRect);
}

EffectContext::EffectContext(Setup setup, const Bitmap32& picture)
    : target_(setup.target),
      invoker_(setup.invoker),
      flags_(setup.flags),
      clock_(setup.clock),
      random_(setup.random),
      frameCount_(setup.frameCount),
      frameInterval_(setup.frameInterval),
      observer_(std::move(setup.observer)) {
  reset(picture);
}

void EffectContext::reset(const Bitmap32& picture) {
  newPicture.assign(picture);
  target_.readInto(oldPicture);
  oldPicture.resize(newPicture.width(), newPicture.height());
  workPicture.resize(newPicture.width(), newPicture.height());
  sourceRect = destRect = Rect{};
  frameNumber_ = 0;
}

const Bitmap32& EffectContext::picture(PictureSource s) const {
  switch (s) {
    case PictureSource::Old: return oldPicture;
    case PictureSource::Work: return workPicture;
    case PictureSource::New: break;
  }
  return newPicture;
}

void EffectContext::paint(PictureSource source) {
  const Bitmap32& from = picture(source);
  const Rect s = sourceRect;
  const Rect d = destRect;
  invoker_.invokeAndWait([&] { target_.copyFrom(from, s, d); });
  if (observer_) observer_({frameNumber_, source, s, d});
}

void EffectContext::paintFinal() {
  frameNumber_ = 0;
  paintRect(PictureSource::New, newPicture.rect());
}

void EffectContext::beginFrame() {
  frameStartTick_ = clock_.tickCount();
  ++frameNumber_;
}

void EffectContext::waitForNextFrame() {
  const int interval = frameInterval_;
  for (;;) {
    if (stopRequested()) return;
    const auto diff = static_cast<std::int32_t>(clock_.tickCount() - frameStartTick_);
    if (std::abs(static_cast<std::int64_t>(diff)) >= interval) return;
    clock_.sleepMs(std::min(interval, 1));
  }
}

}  // namespace lantern::trans
