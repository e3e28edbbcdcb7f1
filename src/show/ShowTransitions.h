#pragma once
// How the show hands a composed picture to the screen with a transition.
#include <functional>
#include <string>

#include "core/Bitmap32.h"
#include "core/Surface.h"

namespace lantern {

class ShowTransitions {
 public:
  virtual ~ShowTransitions() = default;
  // Starts a transition of `picture` onto the screen of `view` with an
  // effect drawn from `effectSelection` (empty: a plain copy). Returns true
  // when a transition runs; `onEnd` then runs on the main thread once it
  // has ended. Returns false when the picture is already on the screen.
  virtual bool start(Surface& view, const Bitmap32& picture, const std::string& effectSelection,
                     int frameCount, std::function<void()> onEnd) = 0;
  [[nodiscard]] virtual bool busy() const = 0;           // a transition is running
  [[nodiscard]] virtual bool stopRequested() const = 0;  // the end of the show was asked for
  // Stops a running transition and returns when it has stopped.
  virtual void stopAndWait() = 0;
};

// Puts every picture on the screen at once.
class PlainCopyTransitions final : public ShowTransitions {
 public:
  bool start(Surface& view, const Bitmap32& picture, const std::string&, int,
             std::function<void()>) override {
    view.copyToScreen(picture, picture.rect(), picture.rect());
    return false;
  }
  bool busy() const override { return false; }
  bool stopRequested() const override { return false; }
  void stopAndWait() override {}
};

}  // namespace lantern
