#pragma once
// The Flash items of a show on the one Flash control, in the movie panel.
//
//   SaverFlash flash(control, panel, rng);
//   flash.loadFlash(file, sizeMode, mouse);  // throws: the item fails
//   flash.play();
//   flash.frameDrawn();                      // its display time starts then
//   flash.isPlaying();                       // watched every 100 ms
//   flash.closeAndStop();                    // before the next item
//
// The panel is placed by PlaceMoviePanel from the movie's frame size (read
// from its header) and the item's size mode; the control fills it.
#include <string>

#include "core/Random.h"
#include "media/FlashControl.h"
#include "media/MoviePanel.h"

namespace lantern::media {

class SaverFlash {
 public:
  SaverFlash(FlashControl& control, MoviePanel& panel, Random& rng)
      : control_(control), panel_(panel), rng_(rng) {}

  // Throws FlashError (no module), SwfError (no movie header) or what the
  // control throws; the panel then stays hidden.
  void loadFlash(const std::string& file, int sizeMode, MouseInput mouse);
  void play() { control_.play(); }
  [[nodiscard]] bool isPlaying() const { return control_.isPlaying(); }
  [[nodiscard]] bool frameDrawn() const { return control_.frameDrawn(); }
  void closeAndStop();

 private:
  FlashControl& control_;
  MoviePanel& panel_;
  Random& rng_;
  bool loaded_ = false;
};

}  // namespace lantern::media
