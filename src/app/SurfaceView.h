#pragma once
// A widget that shows a Surface's screen picture and repaints the rectangles
// the surface reports as changed. Area outside the picture is black.
#include <memory>

#include <QWidget>

#include "core/Surface.h"
#include "platform/X11SharedPixels.h"

namespace lantern::app {

class SurfaceView final : public QWidget {
 public:
  explicit SurfaceView(QWidget* parent = nullptr);
  ~SurfaceView() override;

  [[nodiscard]] Surface& surface() { return surface_; }

  // Keeps the screen picture in memory shared with the X server, when the
  // display has it: a frame then reaches the window by one request, with no
  // copy on our side besides the drawing into the screen picture. The view
  // gets a native window of its own. Returns whether it took effect.
  bool shareScreenWithDisplay();

  QPaintEngine* paintEngine() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // Puts region from the shared screen picture; false when it cannot.
  bool paintShared(const QRegion& region);

  // Declared before the surface: the screen picture's memory outlives it.
  std::unique_ptr<platform::X11SharedPixels> shared_;
  Surface surface_;
};

}  // namespace lantern::app
