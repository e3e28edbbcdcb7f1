#pragma once
// A widget that stretches one picture over its whole area (black without one).
#include <QImage>
#include <QWidget>

namespace lantern::app {

class PictureView final : public QWidget {
 public:
  explicit PictureView(QWidget* parent = nullptr);
  void setPicture(QImage picture);
  [[nodiscard]] const QImage& picture() const { return picture_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage picture_;
};

}  // namespace lantern::app
