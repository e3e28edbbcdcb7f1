#include "app/panel/CaptionFit.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>

namespace lantern::app {
namespace {

constexpr int kGap = 2;            // between a caption and its neighbour or the parent's frame
constexpr int kButtonPadding = 6;  // a push button's text keeps this much of its width free

QString captionOf(const QWidget* w) {
  if (auto* label = qobject_cast<const QLabel*>(w)) return label->text();
  if (auto* button = qobject_cast<const QAbstractButton*>(w)) return button->text();
  return {};
}

// The width a caption may take: to the nearest sibling that starts to its
// right on the same row, or to the parent's edge.
int roomOf(const QWidget* w) {
  const QRect r = w->geometry();
  int right = w->parentWidget()->width() - kGap;
  for (const QObject* o : w->parentWidget()->children()) {
    auto* s = qobject_cast<const QWidget*>(o);
    if (!s || s == w || s->isWindow()) continue;
    const QRect g = s->geometry();
    const bool sameRow = g.top() < r.bottom() && g.bottom() > r.top();
    if (sameRow && g.left() > r.left()) right = std::min(right, g.left() - kGap);
  }
  return right - r.left();
}

int needed(const QWidget* w) {
  if (qobject_cast<const QPushButton*>(w)) {
    QString text = captionOf(w);
    text.remove(QLatin1Char('&'));
    return w->fontMetrics().horizontalAdvance(text) + kButtonPadding;
  }
  return w->sizeHint().width();
}

}  // namespace

void fitCaptions(QWidget* root) {
  for (QWidget* w : root->findChildren<QWidget*>()) {
    // Captions of this window only, not of the dialogs it owns.
    if (captionOf(w).isEmpty() || !w->parentWidget() || w->window() != root->window()) continue;
    const bool pushButton = qobject_cast<QPushButton*>(w) != nullptr;
    const int room = pushButton ? w->width() : roomOf(w);
    for (int stretch : {QFont::SemiCondensed, QFont::Condensed, QFont::ExtraCondensed}) {
      if (needed(w) <= room) break;
      QFont f = w->font();
      f.setStretch(stretch);
      w->setFont(f);
    }
    if (!pushButton) w->resize(std::min(w->sizeHint().width(), room), w->height());
  }
}

}  // namespace lantern::app
