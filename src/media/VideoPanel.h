#pragma once
// The panel a movie plays in (PanelDisplay): black, on the primary monitor,
// placed by PlaceMoviePanel, hidden while no movie shows.
//
// A Flash movie plays in the panel's own window (show(), window()). A video
// has no window: the panel is its video output, and its frames are drawn
// into the show's own picture at the panel's place (showFrames()). hide()
// ends either and puts back what the panel covered.
#include "core/Rect.h"
#include "media/NativeWindow.h"
#include "media/VideoOutput.h"

namespace lantern::media {

class VideoPanel : public VideoOutput {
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

}  // namespace lantern::media
