#pragma once
// A widget that shows a Surface's screen picture and repaints the rectangles
// the surface reports as changed. Area outside the picture is black.
#include <QWidget>

#include "core/Surface.h"

namespace lantern::app {

class SurfaceView final : public QWidget {
 public:
  explicit SurfaceView(QWidget* parent = nullptr);
  ~SurfaceView() override;

  [[nodiscard]] Surface& surface() { return surface_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Surface surface_;
};

}  // namespace lantern::app
