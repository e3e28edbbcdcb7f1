#pragma once
// The panel a movie plays in (the saver window's PanelDisplay): black, on the
// primary monitor, placed by PlaceMoviePanel, hidden while no movie shows.
//
// A Flash movie plays in the panel's own window (show(), window()). A video
// has no window: the panel is its video output, and its frames are drawn
// into the show's own picture at the panel's place (showFrames()). hide()
// ends either and puts back what the panel covered.
#include "core/Random.h"
#include "core/Rect.h"
#include "media/NativeWindow.h"
#include "media/VideoOutput.h"

namespace lantern::media {

class MoviePanel : public VideoOutput {
 public:
  [[nodiscard]] virtual Size screenSize() const = 0;  // the primary screen
  [[nodiscard]] virtual NativeWindow window() = 0;     // where a movie control draws
  virtual void place(const Rect& r) = 0;               // screen coordinates
  virtual void show() = 0;                             // the panel's window
  // The panel's place turns black in the show's picture; video frames
  // (showFrame, display rectangles relative to the panel) are drawn there.
  virtual void showFrames() = 0;
  virtual void hide() = 0;
};

// Where the panel goes, by the item's size mode. Unless it is fitted, the
// panel is one pixel larger than the movie both ways.
// mode: the item's size mode; movie: the movie's rectangle, whose right and
// bottom give its size; screen: the primary screen. Random placements draw
// from rng (mode 3/5 style: the left offset first for a fitted movie, the
// top offset first otherwise).
[[nodiscard]] Rect PlaceMoviePanel(int mode, const Rect& movie, Size screen, Random& rng);

}  // namespace lantern::media
