// The About window: the saver's texts or the design texts, the link and its
// limits, the scrolling author text, Close.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "TestApplication.h"
#include "app/panel/AboutWindow.h"

namespace lantern::app {
namespace {

struct AboutRig {
  std::string title, text, website;
  std::vector<std::string> opened;
  std::unique_ptr<AboutWindow> window;
  AboutWindow& make() {
    lantern::testing::ensureApplication<QApplication>();
    window = std::make_unique<AboutWindow>(AboutTexts{&title, &text, &website},
                                           [this](const std::string& a) { opened.push_back(a); });
    return *window;
  }
};

TEST(About, EmptyStringsKeepTheDesignTextsAndHideTheLink) {
  AboutRig rig;
  AboutWindow& w = rig.make();
  w.show();
  EXPECT_EQ(w.size(), QSize(354, 211));
  EXPECT_EQ(w.windowTitle(), "About");
  EXPECT_EQ(w.titleLabel()->text(), "Screen Saver");
  EXPECT_TRUE(w.titleLabel()->font().bold());
  EXPECT_EQ(w.titleLabel()->font().pixelSize(), 16);
  EXPECT_TRUE(w.textLabel()->text().startsWith("Version "));
  EXPECT_TRUE(w.linkLabel()->isHidden());
  EXPECT_TRUE(w.closeButton()->isDefault());
  w.LinkClick();
  EXPECT_TRUE(rig.opened.empty());
}

TEST(About, ShowsTheSaverTextsAndOpensTheWebsiteFromMemory) {
  AboutRig rig;
  rig.title = "Harbour";
  rig.text = "The harbour at dawn.\r\nA long text about the harbour,";
  for (int i = 0; i < 12; ++i) rig.text += " and another line of words about boats";
  rig.website = "www.example.org/" + std::string(80, 'p');
  AboutWindow& w = rig.make();
  w.show();
  QCoreApplication::processEvents();  // the scroll box lays its text out
  EXPECT_EQ(w.titleLabel()->text(), "Harbour");
  EXPECT_FALSE(w.textLabel()->text().contains('\r'));
  // The text wraps inside the box: no horizontal scrolling, vertical scrolling.
  EXPECT_LE(w.textLabel()->width(), w.scrollBox()->viewport()->width());
  EXPECT_GT(w.scrollBox()->verticalScrollBar()->maximum(), 0);
  QLabel* link = w.linkLabel();
  EXPECT_FALSE(link->isHidden());
  EXPECT_LE(link->width(), 193);
  EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
  EXPECT_TRUE(link->font().underline());
  EXPECT_EQ(link->toolTip().toStdString(), rig.website);

  // An address without a scheme opens as a web address; one with a scheme,
  // completed by the panel meanwhile or not, opens as it is.
  const std::string bare = rig.website;
  QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(5, 5));
  rig.website = "HTTPS://example.org/harbour";
  QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(rig.opened, (std::vector<std::string>{"http://" + bare, "HTTPS://example.org/harbour"}));

  QTest::keyClick(w.closeButton(), Qt::Key_Return);
  EXPECT_FALSE(w.isVisible());
}

}  // namespace
}  // namespace lantern::app
