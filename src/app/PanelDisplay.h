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
// window takes the input X sends there: the pointer's moves, and the keys
// and clicks while the pointer is over it. While the panel shows, pointer
// moves are read from the X server and sent to the saver's window, where the
// input filter sees them, and keys and clicks come raw from the whole
// display to the raw-input handler. Inside a host's window only those made
// over the panel count: the host's other windows keep their own input.
#include <functional>

#include <QWidget>

#include "core/Surface.h"
#include "media/MoviePanel.h"
#include "platform/PointerWatch.h"
#include "platform/RawInputWatch.h"

namespace lantern::app {

enum class RawInputScope { Anywhere, OverPanel };

class PanelDisplay final : public media::MoviePanel {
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

  // Where raw keys and clicks go while the panel shows, and which count.
  void setRawInputHandler(std::function<void(const platform::RawInput&)> handler, RawInputScope scope);

  // The panel itself, for a movie control that is a widget.
  [[nodiscard]] QWidget& widget() { return panel_; }

 private:
  void rawInput(const platform::RawInput& in);

  QWidget& panel_;
  Surface& screen_;
  Rect place_;
  bool framesShown_ = false;
  platform::PointerWatch pointer_;
  platform::RawInputWatch raw_;
  std::function<void(const platform::RawInput&)> rawHandler_;
  RawInputScope scope_ = RawInputScope::Anywhere;
};

}  // namespace lantern::app
