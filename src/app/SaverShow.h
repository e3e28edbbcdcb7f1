#pragma once
// Where the show plugs into the saver window. The window owns the surfaces
// and reads the payload; the show does everything that happens on them:
// FormCreate's show steps (music, the first item, LoadImage, the show timer),
// following a host window's resizes, and stopping when the window closes.
//
// makeSaverShow() picks the implementation the program runs: the show
// library's slideshow (SlideShowAdapter). BackgroundOnlyShow only keeps the
// surfaces in the background colour.
#include <functional>
#include <memory>

#include "core/Random.h"
#include "core/Surface.h"
#include "payload/PayloadReader.h"
#include "platform/CursorCounter.h"

namespace lantern::app {

struct SaverContext {
  Surface& primary;
  Surface* second = nullptr;         // the second monitor's, when there is one
  payload::Payload* payload = nullptr;  // set once ReadData has succeeded
  platform::CursorCounter& cursor;
  Random& random;                    // seeded from the clock at start
  // FinishScreenSaver(finish): the show calls it when its timer or its
  // transition's end sees the stop flag.
  std::function<void(bool finish)> finishScreenSaver;
};

class SaverShow {
 public:
  virtual ~SaverShow() = default;
  // ReadData's steps that belong to the show (background colours and
  // painting); called before ReadData in Saver mode.
  virtual void addReadSteps(SaverContext& ctx, payload::ReadSteps& steps) {}
  // After ReadData: music, first item, LoadImage, timer.
  virtual void start(SaverContext& ctx) = 0;
  // A host window changed size; the surfaces already have the new size.
  virtual void surfacesResized(SaverContext& ctx) {}
  // F2 during the show: the picture on the screen becomes the wallpaper.
  virtual void setCurrentImageAsWallpaper(SaverContext& ctx) {}
  // The window closes: stop the timer and any transition and return only
  // when nothing draws any more; remove the show's temporary files.
  virtual void stop(SaverContext& ctx) = 0;
};

// The colour the saver window shows before the show draws: BackColor1.
class BackgroundOnlyShow final : public SaverShow {
 public:
  void start(SaverContext& ctx) override;
  void surfacesResized(SaverContext& ctx) override { start(ctx); }
  void stop(SaverContext&) override {}
};

[[nodiscard]] std::unique_ptr<SaverShow> makeSaverShow();

}  // namespace lantern::app
