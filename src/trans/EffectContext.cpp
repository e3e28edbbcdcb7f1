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
  lent_ = target_.lend(workPicture);
  drawn_.reserve(8);
  if (RowSplitter::worthwhile()) rowSplitter_ = std::make_unique<RowSplitter>();
}

EffectContext::~EffectContext() {
  if (lent_) target_.endLoan();
}

void EffectContext::startDrawing() {
  if (lent_) borrowTarget();
}

void EffectContext::stopDrawing() {
  if (!lent_) return;
  if (held_) showDrawn();
  lent_ = held_ = false;
  work_ = &workPicture;
  target_.endLoan();
}

void EffectContext::borrowTarget() {
  if (Bitmap32* picture = target_.borrow()) {
    work_ = picture;
    held_ = true;
    shownSinceBorrow_ = false;
    return;
  }
  // Taken back (the window was resized): workPicture holds what the target
  // showed, and repaints go through the main thread again.
  lent_ = held_ = false;
  work_ = &workPicture;
}

void EffectContext::giveBackTarget() {
  if (!held_) return;
  showDrawn();
  held_ = false;
  target_.giveBack();
}

void EffectContext::showDrawn() {
  if (drawn_.empty()) return;
  target_.show(drawn_);
  drawn_.clear();
  shownSinceBorrow_ = true;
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
    case PictureSource::Work: return *work_;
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
  if (copy.s.isEmpty() || copy.d.isEmpty()) {
  } else if (held_) {
    // Work pixels are on the target already; others are copied onto it (a
    // moved part of the work picture through a copy of it).
    if (&copy.from != work_)
      blit(*work_, copy.d, copy.from, copy.s);
    else if (copy.s != copy.d)
      blit(*work_, copy.d, Bitmap32(*work_), copy.s);
    const Rect shown = copy.d.clippedTo(work_->size());
    if (!shown.isEmpty()) drawn_.push_back(shown);
  } else {
    invoker_.invokeAndWait([&copy] { copy.target.copyFrom(copy.from, copy.s, copy.d); });
  }
  if (observer_) observer_({finalRepaint_ ? 0 : frameNumber_, source, copy.s, copy.d});
}

void EffectContext::paintFinal() {
  finishFrame();
  // The last frame must have been read before the new picture covers it.
  if (held_) {
    giveBackTarget();
    borrowTarget();
  }
  finalRepaint_ = true;
  paintRect(PictureSource::New, newPicture.rect());
  finalRepaint_ = false;
}

void EffectContext::beginFrame() {
  finishFrame();
  if (held_ && shownSinceBorrow_) {
    // No wait since the last frame was shown: it must have been read first.
    giveBackTarget();
    borrowTarget();
  }
  frameStartTick_ = clock_.tickCount();
  ++frameNumber_;
  frameOpen_ = true;
}

void EffectContext::finishFrame() {
  if (!frameOpen_) return;
  frameOpen_ = false;
  if (held_) showDrawn();
  if (frameEnded_) frameEnded_(frameNumber_);
}

void EffectContext::waitForNextFrame() {
  finishFrame();
  // The main thread may use the target's picture while the worker waits.
  const bool held = held_;
  giveBackTarget();
  const int interval = frameInterval_;
  for (;;) {
    if (stopRequested()) break;
    const auto diff = static_cast<std::int32_t>(clock_.tickCount() - frameStartTick_);
    const std::int64_t passed = std::abs(static_cast<std::int64_t>(diff));
    if (passed >= interval) break;
    // One sleep for the rest of the interval, cut short by a stop: a wake-up
    // every millisecond would cost the processor more than a small frame.
    clock_.sleepMs(static_cast<int>(interval - passed), flags_.stop);
  }
  if (held) borrowTarget();
}

}  // namespace lantern::trans
