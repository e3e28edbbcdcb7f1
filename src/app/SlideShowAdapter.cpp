#include "app/SlideShowAdapter.h"

#include "core/Blit.h"
#include "core/Color.h"
#include "show/CaptureDesktop.h"
#include "show/EngineTransitions.h"

namespace lantern::app {

SlideShowAdapter::SlideShowAdapter() = default;

SlideShowAdapter::~SlideShowAdapter() {
  // No worker may outlive the show whose completion handler it would call.
  if (transitions_) transitions_->stopAndWait();
}

void SlideShowAdapter::addReadSteps(SaverContext& ctx, payload::ReadSteps& steps) {
  steps.backgroundColours = [this, &ctx](payload::Payload& p) {
    windowColour_ = background_.chooseColours(p.header, ctx.random);
    // The desktop is read now, while no window of ours covers it yet.
    if (p.header.DesktopStart) {
      const Size size = ctx.primary.size();
      desktop_.resize(size.width, size.height, 0xFF000000);
      CaptureDesktop(desktop_);
    }
  };
  steps.background = [this, &ctx](payload::Payload& p) {
    background_.paintAtRead(p, ctx.primary.size());
  };
}

void SlideShowAdapter::start(SaverContext& ctx) {
  if (!ctx.payload) return;
  // The window's own colour shows until a picture covers it.
  const Pixel colour = Color32::fromColorRef(windowColour_).pixel();
  for (Surface* s : {&ctx.primary, ctx.second}) {
    if (!s) continue;
    s->bitmap().fill(colour);
    s->repaintFromBitmap();
  }
  // Transitions draw on a worker that reaches the windows through the main
  // thread's event loop; without one (no application object) pictures are
  // copied at once.
  try {
    invoker_ = std::make_unique<platform::QtMainThreadInvoker>();
    transitions_ = std::make_unique<EngineTransitions>(*invoker_, ctx.random);
  } catch (const std::logic_error&) {
    transitions_ = std::make_unique<PlainCopyTransitions>();
  }
  show_ = std::make_unique<SlideShow>(SlideShowServices{
      ctx.primary, ctx.second, *ctx.payload, background_, loader_, ctx.random, timer_,
      *transitions_, ctx.finishScreenSaver,
      [this](Bitmap32& into) { copyRect(into, {0, 0}, desktop_, desktop_.rect()); }});
  show_->start();
  desktop_.clear();
}

void SlideShowAdapter::surfacesResized(SaverContext& ctx) {
  // The window's colour, and the last composed picture over it until the
  // next item is composed at the new size.
  ctx.primary.bitmap().fill(Color32::fromColorRef(windowColour_).pixel());
  if (show_) copyRect(ctx.primary.bitmap(), {0, 0}, show_->composite(), show_->composite().rect());
  ctx.primary.repaintFromBitmap();
}

void SlideShowAdapter::stop(SaverContext&) {
  // Stops the timer and any transition, and waits for the worker, before the
  // windows it draws on go away.
  if (show_) show_->stop();
}

}  // namespace lantern::app
