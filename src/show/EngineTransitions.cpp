/*
 * Runs the show's transitions on a TransitionEngine. start draws an effect number from the
 * selection, gets or makes the view's SurfaceTarget, and starts the engine in Return mode with the
 * end callback. stopAndWait and the destructor both shut the engine down.
 */
#include "show/EngineTransitions.h"

#include "trans/RandomEffect.h"

namespace lantern {

EngineTransitions::EngineTransitions(trans::MainThreadInvoker& invoker, Random& random)
    : random_(random),
      engine_(trans::TransitionEngine::Setup{invoker, SteadyClock::instance(), std::nullopt, {}}) {}

// The engine is shut down in the body, before any member is destroyed: targets_ is declared after
// engine_, so it is destroyed first, and the engine must no longer be drawing on its targets then.
EngineTransitions::~EngineTransitions() { engine_.shutdown(); }

bool EngineTransitions::start(Surface& view, const Bitmap32& picture,
                              const std::string& effectSelection, int frameCount,
                              std::function<void()> onEnd) {
  // The first use for a view inserts a null entry, which the next line fills; later starts on the
  // same view reuse that target.
  auto& target = targets_[&view];
  if (!target) target = std::make_unique<trans::SurfaceTarget>(view);
  const int effect = trans::RandomEffect(effectSelection, random_);
  return engine_.StartTransition(*target, picture, effect, kFrameInterval, frameCount,
                                 trans::WaitMode::Return, std::move(onEnd));
}

bool EngineTransitions::busy() const { return engine_.TransitionBusy(); }

bool EngineTransitions::stopRequested() const {
  return engine_.TransitionStop();
}

void EngineTransitions::stopAndWait() { engine_.shutdown(); }

}  // namespace lantern
