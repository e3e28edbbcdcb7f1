/*
 * Builds a one-off effect context on the caller's thread, runs executeEffect in it, and carries
 * the picture buffers over to the next run whether the effect returns or throws.
 */
#include "trans/EffectRunner.h"

#include "core/Clock.h"
#include "trans/EffectDispatch.h"

namespace lantern::trans {

EffectRunResult EffectRunner::run(TransitionTarget& target, const Bitmap32& newPicture,
                                  const EffectRunOptions& options) {
  InlineInvoker invoker;
  TransitionFlags flags;
  flags.closing = options.finalRepaint == FinalRepaint::Skip;
  ManualClock unpaced;
  // With Pacing::None, a local ManualClock is used, so frame waits cost no real time.
  Clock& clock = options.pacing == Pacing::RealTime ? static_cast<Clock&>(SteadyClock::instance())
                                                    : unpaced;
  random_.seed(options.seed);

  FrameObserver frameEnded = [&](int frame) {
    if (options.onFrameEnd) options.onFrameEnd(frame);
    // For example, with stopAfterFrame 3 the stop is raised when frame 3 ends, so the frame loop
    // returns before drawing frame 4.
    if (options.stopAfterFrame > 0 && frame >= options.stopAfterFrame) flags.stop.raise();
  };
  EffectContext ctx({target, invoker, flags, clock, random_, options.frameCount,
                     options.frameInterval, options.onRepaint, std::move(frameEnded)},
                    newPicture, std::move(buffers_));
  EffectRunResult result;
  try {
    if (options.onStart) options.onStart();
    result.effect = executeEffect(ctx, options.effect);
  } catch (...) {
    // The buffers are reclaimed before rethrowing, so a failed run still leaves their memory for
    // the next one.
    buffers_ = ctx.releaseBuffers();
    throw;
  }
  result.frames = ctx.framesDrawn();
  buffers_ = ctx.releaseBuffers();
  return result;
}

EffectRunResult EffectRunner::run(Bitmap32& screen, const Bitmap32& newPicture,
                                  const EffectRunOptions& options) {
  BitmapTarget target(screen);
  return run(target, newPicture, options);
}

}  // namespace lantern::trans
