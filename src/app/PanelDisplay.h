#pragma once
// PanelDisplay: the black panel on the primary monitor that a movie plays
// in, placed by PlaceMoviePanel and shown only while a movie plays.
//
// A video draws no window: its frames are copied into the primary view's
// screen picture at the panel's place, and its end puts the stored bitmap
// back there. The keys and the pointer over it are the saver window's own.
//
// A Flash movie plays in the panel's own native window (a child of the
// saver's), which the movie's player fills with a window of its own. That
// window takes the pointer's events, so while the panel shows, pointer moves
// and presses are read from the X server and sent to the saver's window,
// where the input filter sees them.
#include <QWidget>

#include "core/Surface.h"
#include "media/VideoPanel.h"
#include "platform/PointerWatch.h"

namespace lantern::app {

class PanelDisplay final : public media::VideoPanel {
 public:
  // panel: the saver window's hidden child (TSSWindow::panelDisplay());
  // screen: the primary view, whose size is the primary screen's.
  PanelDisplay(QWidget& panel, Surface& screen);

  Size screenSize() const override { return screen_.size(); }
  media::NativeWindow window() override;
  void place(const Rect& r) override;
  void show() override;
  void showFrames() override;
  void showFrame(const Bitmap32& pixels, const Rect& frame) override;
  void hide() override;

  // The panel itself, for a movie control that is a widget.
  [[nodiscard]] QWidget& widget() { return panel_; }

 private:
  QWidget& panel_;
  Surface& screen_;
  Rect place_;
  bool framesShown_ = false;
  platform::PointerWatch pointer_;
};

}  // namespace lantern::app
