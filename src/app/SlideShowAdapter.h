/*
 * Carries the show library's slideshow behind the show seam: ReadData's steps choose the window
 * colour and capture the desktop, start builds the slideshow over these members, and stop halts
 * it.
 */
#pragma once
// The show library behind the saver window's show seam.
#include <memory>

#include "app/SaverShow.h"
#include "platform/QtMainThreadInvoker.h"
#include "show/PictureLoader.h"
#include "show/QtShowTimer.h"
#include "show/ShowBackground.h"
#include "show/ShowTransitions.h"
#include "show/SlideShow.h"

namespace lantern::app {

class SlideShowAdapter final : public SaverShow {
 public:
  SlideShowAdapter();
  ~SlideShowAdapter() override;
  void addReadSteps(SaverContext& ctx, payload::ReadSteps& steps) override;
  void start(SaverContext& ctx) override;
  void surfacesResized(SaverContext& ctx) override;
  void stop(SaverContext& ctx) override;

  [[nodiscard]] SlideShow* show() const { return show_.get(); }

 private:
  PictureLoader loader_;
  // Built from loader_, which must stay declared above it.
  ShowBackground background_{loader_};
  QtShowTimer timer_;
  std::unique_ptr<platform::QtMainThreadInvoker> invoker_;
  std::unique_ptr<ShowTransitions> transitions_;
  std::uint32_t windowColour_ = 0;  // 0x00BBGGRR
  Bitmap32 desktop_;  // taken before our window covers the screen
  // Declared last, so it is destroyed first, before the members it uses.
  std::unique_ptr<SlideShow> show_;
};

}  // namespace lantern::app
