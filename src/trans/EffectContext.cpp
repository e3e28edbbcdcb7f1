#include "trans/EffectContext.h"

#include <algorithm>
#include <cstdlib>

#include "core/Blit.h"

namespace lantern::trans {

void BitmapTarget::copyFrom(const Bitmap32& src, Rect srcRect, Rect dstRect) {
  blit(canvas_, dstRect, src, srcRect);
}

EffectContext::EffectContext(Setup setup, const Bitmap32& picture, PictureBuffers reuse)
    : newPicture(std::move(reuse.newPicture)),
      oldPicture(std::move(reuse.oldPicture)),
      workPicture(std::move(reuse.workPicture)),
      target_(setup.target),
      invoker_(setup.invoker),
      flags_(setup.flags),
      clock_(setup.clock),
      random_(setup.random),
      // Every family divides by the frame count: never below 1.
      frameCount_(std::max(setup.frameCount, 1)),
      frameInterval_(setup.frameInterval),
      observer_(std::move(setup.observer)),
      frameEnded_(std::move(setup.frameEnded)) {
  reset(picture);
}

void EffectContext::reset(const Bitmap32& picture) {
  newPicture.assign(picture);
  target_.readInto(oldPicture);
  oldPicture.resize(newPicture.width(), newPicture.height());
  workPicture.resize(newPicture.width(), newPicture.height());
  sourceRect = destRect = Rect{};
  frameNumber_ = 0;
  frameOpen_ = false;
  finalRepaint_ = false;
}

PictureBuffers EffectContext::releaseBuffers() {
  PictureBuffers out{std::move(newPicture), std::move(oldPicture), std::move(workPicture)};
  newPicture = Bitmap32();
  oldPicture = Bitmap32();
  workPicture = Bitmap32();
  return out;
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
  // One reference captured, so the call fits std::function's inline storage
  // and a repaint allocates nothing.
  struct Copy {
    TransitionTarget& target;
    const Bitmap32& from;
    Rect s, d;
  } copy{target_, picture(source), sourceRect, destRect};
  // An empty rectangle copies nothing: it is still a repaint for the observer,
  // but it need not wait for the main thread.
  if (!copy.s.isEmpty() && !copy.d.isEmpty())
    invoker_.invokeAndWait([&copy] { copy.target.copyFrom(copy.from, copy.s, copy.d); });
  if (observer_) observer_({finalRepaint_ ? 0 : frameNumber_, source, copy.s, copy.d});
}

void EffectContext::paintFinal() {
  finishFrame();
  finalRepaint_ = true;
  paintRect(PictureSource::New, newPicture.rect());
  finalRepaint_ = false;
}

void EffectContext::beginFrame() {
  finishFrame();
  frameStartTick_ = clock_.tickCount();
  ++frameNumber_;
  frameOpen_ = true;
}

void EffectContext::finishFrame() {
  if (!frameOpen_) return;
  frameOpen_ = false;
  if (frameEnded_) frameEnded_(frameNumber_);
}

void EffectContext::waitForNextFrame() {
  finishFrame();
  const int interval = frameInterval_;
  for (;;) {
    if (stopRequested()) return;
    const auto diff = static_cast<std::int32_t>(clock_.tickCount() - frameStartTick_);
    if (std::abs(static_cast<std::int64_t>(diff)) >= interval) return;
    clock_.sleepMs(std::min(interval, 1));
  }
}

}  // namespace lantern::trans
