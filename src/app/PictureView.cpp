/*
 * A widget that paints one picture scaled over its whole area, or black when it has none;
 * setPicture stores the picture and schedules a repaint.
 */
#include "app/PictureView.h"

#include <QPainter>

namespace lantern::app {

PictureView::PictureView(QWidget* parent) : QWidget(parent) {
  // Every pixel is painted, so Qt need not clear the background first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureView::setPicture(QImage picture) {
  picture_ = std::move(picture);
  update();
}

void PictureView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (picture_.isNull()) {
    painter.fillRect(rect(), Qt::black);
    return;
  }
  painter.drawImage(rect(), picture_);
}

}  // namespace lantern::app
