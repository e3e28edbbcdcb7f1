/*
 * Measures a caption's text with Qt font metrics, places it on the screen by a position code, and
 * paints it straight into the composite bitmap's pixels. layoutCaption builds the font, measures
 * the text and works out the origin and background box through captionOrigin. DrawCaption reuses
 * that layout to paint, in order, the background box (unless transparent), a black shadow one
 * pixel down and right (if asked for), then the text. A multi-line caption is drawn antialiased
 * one line at a time; any other caption is drawn in one call without antialiasing.
 */
#include "show/Caption.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QStringList>

#include "core/Color.h"
#include "core/Rounding.h"

namespace lantern {
namespace {

// Points at the 96 dots per inch of the screen the sizes were made for.
constexpr int kDotsPerInch = 96;

QString normalisedBreaks(const QString& text) {
  QString s = text;
  s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return s;
}

QFont captionFont(const CaptionSpec& c, QFont::StyleStrategy strategy) {
  // A family that is not installed falls back to one that is (fontconfig
  // substitution), so a missing font never loses the caption.
  QFont f(c.font.isEmpty() ? QStringLiteral("Verdana") : c.font);
  // Points become pixels at 96 per inch: 12 points give 16 pixels and 10 points give 13. A size of
  // 0 or below is first raised to 1 point, and the outer max keeps the pixel size at 1 or more.
  f.setPixelSize(std::max(1, mulDiv(std::max(c.size, 1), kDotsPerInch, 72)));
  f.setUnderline(c.style & kUnderline);
  f.setBold(c.style & kBold);
  f.setItalic(c.style & kItalic);
  f.setStrikeOut(c.style & kStrikeOut);
  f.setStyleStrategy(strategy);
  return f;
}

QColor qcolor(std::uint32_t colorRef) {
  const Color32 c = Color32::fromColorRef(colorRef);
  return QColor(c.r, c.g, c.b);
}

}  // namespace

// Positions 0 and 3 are left, 1 and 4 right, 2 and 5 centred across; 0 to 2 are top, 3 to 5
// bottom, and any other value centres both ways. The inset is margin + 5, so the 5-pixel box
// around the text stays on the screen. Example: screen 800 wide, text 200 wide, margin 0, position
// 1 gives x = 800 - 200 - 5 = 595.
Point captionOrigin(int position, int margin, Size screen, Size text) {
  const int m = margin + 5;
  int x, y;
  switch (position) {
    case 0:
    case 3: x = m; break;
    case 1:
    case 4: x = screen.width - text.width - m; break;
    default: x = (screen.width - text.width) / 2; break;
  }
  switch (position) {
    case 0:
    case 1:
    case 2: y = m; break;
    case 3:
    case 4:
    case 5: y = screen.height - text.height - m; break;
    default: y = (screen.height - text.height) / 2; break;
  }
  return {x, y};
}

CaptionLayout layoutCaption(const CaptionSpec& c, Size screen) {
  const QFont font = captionFont(c, c.multiLine ? QFont::PreferAntialias : QFont::NoAntialias);
  const QFontMetrics fm(font);
  // An empty rectangle with no word-wrap flag measures the text unwrapped, with one line for each
  // break after normalisation.
  const QRect all = fm.boundingRect(QRect(0, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                                    normalisedBreaks(c.text));
  // The height of one "A" is the line step; it is used only by the multi-line drawing below.
  const QRect a = fm.boundingRect(QRect(0, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                                  QStringLiteral("A"));
  CaptionLayout l;
  l.text = {all.width(), all.height()};
  l.lineStep = a.height();
  l.origin = captionOrigin(c.position, c.margin, screen, l.text);
  l.box = {l.origin.x - 5, l.origin.y - 5, l.origin.x + l.text.width + 5,
           l.origin.y + l.text.height + 5};
  return l;
}

CaptionLayout DrawCaption(Bitmap32& composite, const CaptionSpec& c, Size screen) {
  // With no text or no pixels, nothing is drawn and a default layout is returned.
  if (c.text.isEmpty() || composite.isEmpty()) return {};
  const CaptionLayout l = layoutCaption(c, screen);
  // The QImage wraps the composite's own pixels, so painting writes into the bitmap. The stride of
  // width * 4 requires its rows to be packed with no padding.
  QImage canvas(reinterpret_cast<uchar*>(composite.bits()), composite.width(), composite.height(),
                composite.width() * 4, QImage::Format_ARGB32_Premultiplied);
  QPainter p(&canvas);
  if (!c.transparent) {
    p.fillRect(QRect(l.box.left, l.box.top, l.box.width(), l.box.height()), qcolor(c.backColor));
  }
  const QColor black(0, 0, 0);
  const QColor colour = qcolor(c.color);
  // The text rectangles have zero or exactly measured size; TextDontClip lets the text draw past
  // them.
  const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip;
  if (c.multiLine) {
    // Line by line, antialiased.
    p.setFont(captionFont(c, QFont::PreferAntialias));
    p.setRenderHint(QPainter::TextAntialiasing, true);
    int y = l.origin.y;
    for (const QString& line : normalisedBreaks(c.text).split(QLatin1Char('\n'))) {
      if (c.shadow) {
        p.setPen(black);
        p.drawText(QRect(l.origin.x + 1, y + 1, 0, 0), flags, line);
      }
      p.setPen(colour);
      p.drawText(QRect(l.origin.x, y, 0, 0), flags, line);
      y += l.lineStep;
    }
  } else {
    // The whole text at once (it may still hold several lines), not antialiased.
    p.setFont(captionFont(c, QFont::NoAntialias));
    p.setRenderHint(QPainter::TextAntialiasing, false);
    const QString text = normalisedBreaks(c.text);
    const QRect r(l.origin.x, l.origin.y, l.text.width, l.text.height);
    if (c.shadow) {
      p.setPen(black);
      p.drawText(r.translated(1, 1), flags, text);
    }
    p.setPen(colour);
    p.drawText(r, flags, text);
  }
  // Painting is finished here, while the QImage still wraps the composite's pixels.
  p.end();
  return l;
}

}  // namespace lantern
