#pragma once
// The show's Flash items on the saver's Flash control and movie panel.
#include "media/SaverFlash.h"
#include "show/FlashItems.h"

namespace lantern::app {

class ShowFlash final : public FlashItems {
 public:
  explicit ShowFlash(media::SaverFlash& flash) : flash_(flash) {}
  void loadFlash(const std::string& file, int sizeMode, bool mouseInput) override {
    flash_.loadFlash(file, sizeMode, mouseInput ? media::MouseInput::Taken : media::MouseInput::Ignored);
  }
  void play() override { flash_.play(); }
  bool isPlaying() override { return flash_.isPlaying(); }
  bool frameDrawn() override { return flash_.frameDrawn(); }
  void closeAndStop() override { flash_.closeAndStop(); }

 private:
  media::SaverFlash& flash_;
};

}  // namespace lantern::app
