/*
 * Runs the panel's effect previews. The constructor shows the second picture, and a 200 ms timer
 * then polls. lbEffectsClick stops any running transition and raises a request. The next tick that
 * finds the engine idle and an item selected starts that effect towards the other picture.
 */
#include "app/panel/EffectPreview.h"

#include "app/SurfaceView.h"

namespace lantern::app {

EffectPreview::EffectPreview(SurfaceView& view, Setup setup)
    : setup_(std::move(setup)),
      view_(view),
      target_(view.surface()),
      engine_({.invoker = invoker_, .observer = setup_.repaints}) {
  Surface& surface = view_.surface();
  surface.resize(setup_.pictures.second.size());
  surface.bitmap().assign(setup_.pictures.second);
  surface.repaintFromBitmap();
  view_.setFixedSize(surface.size().width, surface.size().height);
  timer_.setInterval(kTimerIntervalMs);
  QObject::connect(&timer_, &QTimer::timeout, [this] { tmrPreviewTransTimer(); });
}

EffectPreview::~EffectPreview() { shutdown(); }

void EffectPreview::start() { timer_.start(); }

void EffectPreview::lbEffectsClick() {
  engine_.requestStop();
  previewRequest_ = true;
}

void EffectPreview::tmrPreviewTransTimer() {
  const bool busy = engine_.TransitionBusy();
  auto tick = [this, busy](int effect) {
    if (setup_.ticked) setup_.ticked(busy, effect);
  };
  // Each tick is reported, with 0 when nothing starts.
  if (busy || !previewRequest_) return tick(0);
  const int item = setup_.selectedItem ? setup_.selectedItem() : -1;
  if (item < 0) return tick(0);  // the request stays
  previewRequest_ = false;
  const Bitmap32& picture = previewUsePT2_ ? setup_.pictures.second : setup_.pictures.first;
  // List item 0 is effect 1.
  const int effect = item + 1;
  // Tell before starting: the worker may report its first repaints at once.
  tick(effect);
  engine_.StartTransition(target_, picture, effect, kFrameIntervalMs, kFrameCount,
                          trans::WaitMode::Return);
  // The next preview starts from the picture this one ends on.
  previewUsePT2_ = !previewUsePT2_;
}

void EffectPreview::shutdown() {
  // The timer stops first, so no tick can start a preview during the engine's stop.
  timer_.stop();
  engine_.requestStop(true);
  engine_.shutdown();
}

}  // namespace lantern::app
