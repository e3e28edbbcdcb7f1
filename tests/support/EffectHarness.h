#pragma once
// Runs one transition effect single-threaded on a picture target, with a fake
// clock, recording every repaint: the test side of the effect runner.
#include <vector>

#include "core/Clock.h"
#include "core/Random.h"
#include "trans/EffectContext.h"
#include "trans/EffectDispatch.h"

namespace lantern::testing {

struct EffectHarness {
  Bitmap32 screen;  // what the target shows
  trans::BitmapTarget target{screen};
  trans::InlineInvoker invoker;
  trans::TransitionFlags flags;
  ManualClock clock;
  Random random{12345};
  std::vector<trans::RepaintRecord> repaints;

  // The screen starts as a uniform oldColor picture.
  EffectHarness(int w, int h, Pixel oldColor = 0xFF000000) { screen.resize(w, h, oldColor); }

  trans::EffectContext makeContext(const Bitmap32& newPicture, int frameCount,
                                   int frameInterval = 9) {
    return trans::EffectContext(
        {target, invoker, flags, clock, random, frameCount, frameInterval,
         [this](const trans::RepaintRecord& r) { repaints.push_back(r); }, {}},
        newPicture);
  }

  // Runs a whole transition to newColor (uniform) and returns the effect run.
  int run(int effect, int frameCount, Pixel newColor = 0xFFFFFFFF) {
    Bitmap32 pic(screen.width(), screen.height(), newColor);
    auto ctx = makeContext(pic, frameCount);
    return trans::executeEffect(ctx, effect);
  }

  // Repaints of frame k (1-based; 0 = final).
  [[nodiscard]] std::vector<trans::RepaintRecord> frame(int k) const {
    std::vector<trans::RepaintRecord> out;
    for (const auto& r : repaints)
      if (r.frame == k) out.push_back(r);
    return out;
  }
  [[nodiscard]] int lastFrame() const {
    int m = 0;
    for (const auto& r : repaints) m = r.frame > m ? r.frame : m;
    return m;
  }
};

}  // namespace lantern::testing
