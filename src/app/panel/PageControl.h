#pragma once
// The panel's page control: tabs 70 x 20 with hover highlighting, and every
// page's controls placed on a tab sheet at (4, 24) of the control, 8 pixels
// narrower and 28 lower than it, whatever margins the widget style gives its
// pages.
#include <QTabWidget>

namespace lantern::app {

class PageControl final : public QTabWidget {
 public:
  static constexpr QSize kTabSize{70, 20};
  static constexpr QPoint kSheetOrigin{4, 24};

  explicit PageControl(QWidget* parent);

  // A new page; its controls go on the returned tab sheet.
  QWidget* addSheet(const QString& name, const QString& caption);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void placeSheets();
};

}  // namespace lantern::app
