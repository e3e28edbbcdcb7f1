#pragma once
// The main window and the views it hosts; the session (SaverSession.h)
// decides what each mode does with them.
//
//   Image32       the show's drawing surface on the primary monitor
//   PrImage       the preview bitmap, stretched (Preview mode)
//   CfgBox        the configuration panel's area, 505 x 381 until the panel sizes it
//   PanelDisplay  black, hidden; hosts a Flash movie's window (a video's
//                 frames are drawn into Image32 at its place instead)
//   SecondMonitorForm  a borderless window of its own over the second monitor
//
// The window keeps its own look and placement for each mode (full screen and
// on top, a child of a host's window, a fixed-size dialog) and remembers where
// the cursor was when it was shown.
#include <functional>
#include <memory>

#include <QWidget>

#include "core/Rect.h"
#include "platform/X11HostWindow.h"

class QImage;
class QWindow;

namespace lantern::app {

class PictureView;
class SurfaceView;

class TSSWindow final : public QWidget {
 public:
  static constexpr Size kDesignedSize{616, 490};
  static constexpr Size kPreviewSize{152, 112};
  static constexpr Size kPanelSize{505, 381};

  TSSWindow();
  ~TSSWindow() override;

  // The window's close box (or close()): the handler decides what it means.
  void setCloseHandler(std::function<void()> onClose) { onClose_ = std::move(onClose); }

  // Saver mode on our own: borderless, on top, covering the primary monitor.
  void makeSaverWindow();
  void showOnPrimaryScreen();
  // Becomes a child of the X11 window `id` at (0, 0) with `size` and shows
  // itself; false when the window cannot be used.
  [[nodiscard]] bool embedInto(platform::X11WindowId id, Size size);
  // A borderless window over the second monitor (null when there is none);
  // its surface has that monitor's size.
  SurfaceView* createSecondMonitorForm();
  // Preview mode: PrImage shows the picture (null: black).
  void showPreview(QImage picture);
  // Preview without a host: a small window of its own.
  void showAsPreviewWindow();
  // Configuration mode: a fixed dialog of the size of the panel's area
  // (configurationPanel()), centred.
  void showAsPanel();
  // Hides this window and the second monitor's.
  void hideAll();
  void releaseSecondMonitorForm();

  [[nodiscard]] SurfaceView* primaryView() const { return image32_; }
  [[nodiscard]] SurfaceView* secondMonitorForm() const { return secondMonitorForm_.get(); }
  [[nodiscard]] PictureView* previewView() const { return prImage_; }
  [[nodiscard]] QWidget* configurationPanel() const { return cfgBox_; }
  [[nodiscard]] QWidget* panelDisplay() const { return panelDisplay_; }
  [[nodiscard]] Point startCursorPos() const { return startCursorPos_; }

  // The primary screen's size; 640 x 480 when the display reports no screen.
  [[nodiscard]] static Size primaryScreenSize();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  std::function<void()> onClose_;
  PictureView* prImage_ = nullptr;
  SurfaceView* image32_ = nullptr;
  QWidget* cfgBox_ = nullptr;
  QWidget* panelDisplay_ = nullptr;
  std::unique_ptr<SurfaceView> secondMonitorForm_;
  QWindow* foreignHost_ = nullptr;  // our window's parent when we live inside a host's window
  Point startCursorPos_;
};

}  // namespace lantern::app
