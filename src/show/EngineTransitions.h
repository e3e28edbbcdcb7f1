#pragma once
// The show's transitions on the transition engine: an effect drawn from the
// selection, frames drawn by the worker onto the view's screen.
#include <map>
#include <memory>

#include "core/Random.h"
#include "show/ShowTransitions.h"
#include "trans/SurfaceTarget.h"
#include "trans/TransitionEngine.h"

namespace lantern {

class EngineTransitions final : public ShowTransitions {
 public:
  // The frame interval of the show's transitions, in ms.
  static constexpr int kFrameInterval = 9;

  EngineTransitions(trans::MainThreadInvoker& invoker, Random& random);
  ~EngineTransitions() override;

  bool start(Surface& view, const Bitmap32& picture, const std::string& effectSelection,
             int frameCount, std::function<void()> onEnd) override;
  bool busy() const override;
  bool stopRequested() const override;
  void stopAndWait() override;

  [[nodiscard]] trans::TransitionEngine& engine() { return engine_; }

 private:
  Random& random_;
  trans::TransitionEngine engine_;
  // One target per view; they live as long as the engine may draw on them.
  std::map<Surface*, std::unique_ptr<trans::SurfaceTarget>> targets_;
};

}  // namespace lantern
