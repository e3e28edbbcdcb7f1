#include "app/panel/PageControl.h"

#include <QShowEvent>
#include <QTabBar>

namespace lantern::app {
namespace {

constexpr int kTabPadding = 24;  // the style's margins around a tab's caption

class FixedTabBar final : public QTabBar {
 public:
  explicit FixedTabBar(QWidget* parent) : QTabBar(parent) {}

 protected:
  QSize tabSizeHint(int) const override { return PageControl::kTabSize; }
  QSize minimumTabSizeHint(int) const override { return PageControl::kTabSize; }
};

}  // namespace

PageControl::PageControl(QWidget* parent) : QTabWidget(parent) {
  setObjectName(QStringLiteral("PageControl"));
  auto* bar = new FixedTabBar(this);
  bar->setObjectName(QStringLiteral("PageControlTabs"));
  bar->setAccessibleName(QStringLiteral("Pages"));
  bar->setDrawBase(true);
  bar->setExpanding(false);
  bar->setUsesScrollButtons(false);
  bar->setElideMode(Qt::ElideNone);
  bar->setAttribute(Qt::WA_Hover);
  setTabBar(bar);
  setAccessibleName(QStringLiteral("Settings"));
}

QWidget* PageControl::addSheet(const QString& name, const QString& caption) {
  auto* page = new QWidget;
  page->setObjectName(name + QStringLiteral("Page"));
  auto* sheet = new QWidget(page);
  sheet->setObjectName(name);
  addTab(page, caption);
  // A caption wider than its tab (in a wide font) is set condensed.
  QTabBar* bar = tabBar();
  const int room = kTabSize.width() - kTabPadding;
  for (int stretch : {QFont::SemiCondensed, QFont::Condensed}) {
    if (bar->fontMetrics().horizontalAdvance(caption) <= room) break;
    QFont f = bar->font();
    f.setStretch(stretch);
    bar->setFont(f);
  }
  placeSheets();
  return sheet;
}

void PageControl::resizeEvent(QResizeEvent* event) {
  QTabWidget::resizeEvent(event);
  placeSheets();
}

void PageControl::showEvent(QShowEvent* event) {
  QTabWidget::showEvent(event);
  placeSheets();
}

void PageControl::placeSheets() {
  const QRect sheet(kSheetOrigin, QSize(width() - 2 * kSheetOrigin.x(), height() - kSheetOrigin.y() - 4));
  for (int i = 0; i < count(); ++i) {
    QWidget* page = widget(i);
    QWidget* content = page->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    if (!content) continue;
    // Pages fill the control's page stack, laid out by the style; only the
    // current page is sized, so the stack tells where every page will be.
    QWidget* stack = page->parentWidget();
    const QPoint pageOrigin = stack ? stack->mapTo(this, QPoint(0, 0)) : QPoint(0, 0);
    content->setGeometry(QRect(sheet.topLeft() - pageOrigin, sheet.size()));
  }
}

}  // namespace lantern::app
