#pragma once
// PanelDisplay: the black panel on the primary monitor that a movie plays
// in (a video through the media player, a Flash movie through its control).
// It is a native window of its own, so that a player can draw into it; it
// is placed by PlaceMoviePanel and shown only while a movie plays. The
// player's window over the panel takes the pointer's events, so while the
// panel shows, pointer moves and presses are read from the X server and
// sent to the saver's window, where the input filter sees them.
#include <QWidget>

#include "core/Surface.h"
#include "media/VideoPanel.h"
#include "platform/PointerWatch.h"

namespace lantern::app {

class PanelDisplay final : public media::VideoPanel {
 public:
  // panel: the saver window's hidden child (TSSWindow::panelDisplay());
  // screen: the primary view, whose size is the primary screen's.
  PanelDisplay(QWidget& panel, const Surface& screen);

  Size screenSize() const override { return screen_.size(); }
  media::NativeWindow window() override;
  void place(const Rect& r) override;
  void show() override;
  void hide() override;

  // The panel itself, for a movie control that is a widget.
  [[nodiscard]] QWidget& widget() { return panel_; }

 private:
  QWidget& panel_;
  const Surface& screen_;
  platform::PointerWatch pointer_;
};

}  // namespace lantern::app
