/*
 * Tests caption placement and drawing: captionOrigin maps a position code, margin, screen size and
 * text size to the text's top-left corner, and DrawCaption lays the text out, fills its box unless
 * transparent, draws it and returns the layout. The fixture starts a Qt GUI application before
 * each test, which font layout needs.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>

#include "TestApplication.h"
#include "core/Color.h"
#include "show/Caption.h"

namespace lantern {
namespace {

TEST(CaptionOrigin, EveryPosition) {
  const Size screen{1000, 800}, text{100, 20};
  struct Case { int position; Point want; };
  // With a margin of 10 and a 100 x 20 text, corners sit 15 pixels in (1000 - 100 - 15 = 885),
  // codes 2 and 5 centre across ((1000 - 100) / 2 = 450), and codes 6, 7 and -1 all give the
  // screen's centre ((800 - 20) / 2 = 390).
  const Case cases[] = {
      {0, {15, 15}},  {1, {885, 15}},  {2, {450, 15}},   {3, {15, 765}},
      {4, {885, 765}}, {5, {450, 765}}, {6, {450, 390}}, {7, {450, 390}}, {-1, {450, 390}},
  };
  for (const Case& c : cases) EXPECT_EQ(captionOrigin(c.position, 10, screen, text), c.want) << c.position;
}

class CaptionTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::ensureApplication<QGuiApplication>(); }
  // Bounding box of the pixels that differ from `background`, grown from an inverted rectangle so
  // that the first such pixel sets every side.
  static Rect inked(const Bitmap32& b, Pixel background) {
    Rect r{b.width(), b.height(), 0, 0};
    for (int y = 0; y < b.height(); ++y)
      for (int x = 0; x < b.width(); ++x)
        if (b.pixel(x, y) != background)
          r = {std::min(r.left, x), std::min(r.top, y), std::max(r.right, x + 1), std::max(r.bottom, y + 1)};
    return r;
  }
};

TEST_F(CaptionTest, BoxIsFilledAroundTheTextAtEachPosition) {
  const Size screen{400, 300};
  for (int position : {0, 1, 2, 3, 4, 5, 7}) {
    Bitmap32 b(400, 300, 0xFF000000);
    CaptionSpec c;
    c.text = QStringLiteral("Hello");
    c.font = QStringLiteral("No Such Font Anywhere");  // falls back to an installed one
    c.size = 12;
    c.color = 0x00FFFFFF;
    c.backColor = 0x000000FF;  // red box
    c.position = position;
    c.margin = 3;
    const CaptionLayout l = DrawCaption(b, c, screen);
    EXPECT_GT(l.text.width, 10);
    EXPECT_GT(l.text.height, 5);
    EXPECT_EQ(l.origin, captionOrigin(position, 3, screen, l.text));
    // The ink's box equals the layout's box, so the fill covers the text and nothing is drawn
    // outside it.
    EXPECT_EQ(inked(b, 0xFF000000), l.box) << position;
    EXPECT_EQ(b.pixel(l.box.left, l.box.top), 0xFFFF0000u);
  }
}

TEST_F(CaptionTest, TransparentShadowAndLines) {
  CaptionSpec c;
  // Both "\r\n" and a lone "\r" break lines here, giving three lines whether or not multiLine is
  // set.
  c.text = QStringLiteral("One\r\nTwo\rThree");
  c.size = 14;
  c.color = 0x00FFFFFF;
  c.transparent = true;
  c.position = 0;
  const Size screen{400, 300};
  for (bool multi : {false, true}) {
    c.multiLine = multi;
    Bitmap32 b(400, 300, 0xFF0000FF);
    const CaptionLayout l = DrawCaption(b, c, screen);
    // Three lines either way; the box is not filled when transparent.
    EXPECT_GE(l.text.height, 3 * l.lineStep - 2) << multi;
    EXPECT_EQ(b.pixel(l.box.left, l.box.top), 0xFF0000FFu);
    const Rect ink = inked(b, 0xFF0000FF);
    EXPECT_FALSE(ink.isEmpty());
    EXPECT_GE(ink.top, l.origin.y);
    EXPECT_GT(ink.bottom, l.origin.y + 2 * l.lineStep) << multi;
    // The shadow adds black one pixel right and down.
    c.shadow = true;
    Bitmap32 s(400, 300, 0xFF0000FF);
    DrawCaption(s, c, screen);
    // The text is white on blue, so any black pixel can only come from the shadow.
    bool black = false;
    for (int y = 0; y < 300 && !black; ++y)
      for (int x = 0; x < 400 && !black; ++x) black = s.pixel(x, y) == 0xFF000000u;
    EXPECT_TRUE(black) << multi;
    c.shadow = false;
  }
  // Bold and underline (style 3) make the text wider or lower than plain.
  CaptionSpec plain;
  plain.text = QStringLiteral("Wide text");
  plain.size = 20;
  CaptionSpec styled = plain;
  styled.style = kBold | kUnderline;
  EXPECT_GT(layoutCaption(styled, screen).text.width, layoutCaption(plain, screen).text.width);
  // Empty text draws nothing.
  Bitmap32 e(50, 50, 0xFF000000);
  DrawCaption(e, CaptionSpec{}, {50, 50});
  EXPECT_EQ(e, Bitmap32(50, 50, 0xFF000000));
}

}  // namespace
}  // namespace lantern
