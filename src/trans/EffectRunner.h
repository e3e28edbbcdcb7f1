#pragma once
// Runs one effect on the calling thread, onto a picture or any target, with
// real or no pacing: the core of the effect tool, the benchmarks and the
// effect tests. Frame-sized buffers are kept from one run to the next.
#include <cstdint>
#include <functional>

#include "core/Random.h"
#include "trans/EffectContext.h"

namespace lantern::trans {

enum class Pacing {
  RealTime,  // frames start at least frameInterval ms apart (steady clock)
  None,      // no waiting: a clock that moves only while the loop waits
};

enum class FinalRepaint { Draw, Skip };

struct EffectRunOptions {
  int effect = 1;  // 0: only the final repaint; outside 0..116: a random effect
  int frameCount = 32;
  int frameInterval = 9;
  Pacing pacing = Pacing::RealTime;
  FinalRepaint finalRepaint = FinalRepaint::Draw;
  // Asks the effect to stop once this frame has been drawn; 0 never.
  int stopAfterFrame = 0;
  std::uint64_t seed = 1;
  RepaintObserver onRepaint;  // every repaint, as it is asked for
  FrameObserver onFrameEnd;   // the end of every frame
  std::function<void()> onStart;  // the pictures are ready; the first frame follows
};

struct EffectRunResult {
  int effect = 0;  // the effect that ran
  int frames = 0;  // frames drawn (the final repaint is not a frame)
};

class EffectRunner {
 public:
  // target starts out showing the old picture; newPicture has its size.
  EffectRunResult run(TransitionTarget& target, const Bitmap32& newPicture,
                      const EffectRunOptions& options);
  // The same onto a picture that plays the window.
  EffectRunResult run(Bitmap32& screen, const Bitmap32& newPicture,
                      const EffectRunOptions& options);

 private:
  PictureBuffers buffers_;
  Random random_;
};

}  // namespace lantern::trans
