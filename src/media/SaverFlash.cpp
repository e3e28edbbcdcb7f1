/*
 * Shows a Flash item. It starts the control, replaces any loaded movie, sizes the panel from the
 * SWF header and the size mode, and hands the panel's window to the control before showing the
 * panel.
 */
#include "media/SaverFlash.h"

#include "core/Trace.h"
#include "media/MoviePanel.h"
#include "media/SwfHeader.h"

namespace lantern::media {

void SaverFlash::loadFlash(const std::string& file, int sizeMode, MouseInput mouse) {
  control_.start();
  if (loaded_) closeAndStop();  // a new movie replaces the last one
  const Size movie = ReadSwfFrameSize(file);
  Trace("SWF moviewidth = " + std::to_string(movie.width));
  Trace("SWF movieheight = " + std::to_string(movie.height));
  const Rect r = PlaceMoviePanel(sizeMode, Rect::fromSize(movie), panel_.screenSize(), rng_);
  panel_.place(r);
  // If this throws, loaded_ stays false and the placed panel is never shown.
  control_.setMovie(file, panel_.window(), r.size(), mouse);
  loaded_ = true;
  panel_.show();
}

void SaverFlash::closeAndStop() {
  control_.stop();
  control_.close();
  panel_.hide();
  loaded_ = false;
}

}  // namespace lantern::media
