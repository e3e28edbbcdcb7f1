/*
 * Builds the About dialog with fixed positions in a 354 x 211 client area and fills its labels
 * from the saver's strings each time it is shown. The constructor places the icon, a bold title, a
 * scroll area holding the word-wrapped text, a link label, a separator and the Close button.
 * showEvent runs formShow to load the current title, text and website, then centres the dialog on
 * the primary screen and focuses Close. The link is a plain label. An event filter turns a
 * left-button release inside it, or Space while it has focus, into LinkClick, which hands the
 * completed address to the openAddress callback.
 */
#include "app/panel/AboutWindow.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

#include "app/panel/PanelFont.h"
#include "app/panel/PanelRules.h"
#include "payload/WebAddress.h"
#include "app/panel/ProgramIcon.h"

namespace lantern::app {
namespace {

constexpr QSize kClientSize{354, 211};

// A null pointer gives an empty QString; the bytes are read as Latin-1, one character per byte,
// with the length passed so embedded zero bytes are kept.
QString fromLatin1(const std::string* s) {
  return s ? QString::fromLatin1(s->data(), qsizetype(s->size())) : QString();
}

}  // namespace

// Shown until formShow finds a non-empty about text; the version string comes from the
// LANTERNSLIDE_VERSION macro.
QString aboutDesignText() {
  return QStringLiteral("Version %1\nMade with the Lanternslide screen saver engine.")
      .arg(QStringLiteral(LANTERNSLIDE_VERSION));
}

AboutWindow::AboutWindow(AboutTexts texts, std::function<void(const std::string&)> openAddress,
                         QWidget* parent)
    : QDialog(parent), texts_(texts), openAddress_(std::move(openAddress)) {
  setObjectName(QStringLiteral("AboutWindow"));
  setWindowTitle(QStringLiteral("About"));
  setFont(panelFont());
  // Fixed size; every child below is placed at absolute coordinates inside it.
  setFixedSize(kClientSize);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);

  icon_ = new QLabel(this);
  icon_->setObjectName(QStringLiteral("imgIcon"));
  icon_->setPixmap(programIcon().pixmap(32, 32));
  icon_->setGeometry(16, 16, 32, 32);
  icon_->setAccessibleName(QStringLiteral("Icon"));

  title_ = new QLabel(QString::fromLatin1(kAboutDesignTitle), this);
  title_->setObjectName(QStringLiteral("Title"));
  QFont bold = panelFont(16);
  bold.setBold(true);
  title_->setFont(bold);
  // Only moved, not sized: formShow's adjustSize fits it to whichever title is shown.
  title_->move(64, 16);

  scrollBox_ = new QScrollArea(this);
  scrollBox_->setObjectName(QStringLiteral("ScrollBox1"));
  scrollBox_->setGeometry(64, 48, 281, 85);
  scrollBox_->setFrameShape(QFrame::NoFrame);
  scrollBox_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // A resizable widget with the horizontal bar off keeps the label at the viewport's width, so
  // word wrap breaks within 281 pixels, less a vertical bar when one shows.
  scrollBox_->setWidgetResizable(true);
  // NoFocus keeps the scroll area out of the tab chain, leaving the link and Close.
  scrollBox_->setFocusPolicy(Qt::NoFocus);
  // Created without a parent: setWidget below reparents the label into the scroll area.
  text_ = new QLabel(aboutDesignText());
  text_->setObjectName(QStringLiteral("Text"));
  text_->setWordWrap(true);
  text_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  scrollBox_->setWidget(text_);
  // Fills are off so the text sits on the dialog's own colour instead of a base-coloured box.
  scrollBox_->viewport()->setAutoFillBackground(false);
  text_->setAutoFillBackground(false);

  link_ = new QLabel(this);
  link_->setObjectName(QStringLiteral("Link"));
  link_->move(64, 136);
  link_->setCursor(Qt::PointingHandCursor);
  QFont underlined = font();
  underlined.setUnderline(true);
  link_->setFont(underlined);
  QPalette blue = link_->palette();
  blue.setColor(QPalette::WindowText, QColor(0, 0, 255));
  link_->setPalette(blue);
  link_->setMaximumWidth(kLinkMaxWidth);
  // StrongFocus lets Tab reach the link, so Space can activate it through the event filter.
  link_->setFocusPolicy(Qt::StrongFocus);
  // The filter gives the label its click and key behaviour; QLabel has no clicked signal of its
  // own.
  link_->installEventFilter(this);

  auto* bevel = new QFrame(this);
  bevel->setObjectName(QStringLiteral("Bevel1"));
  bevel->setFrameShape(QFrame::HLine);
  bevel->setFrameShadow(QFrame::Sunken);
  bevel->setGeometry(8, 164, 337, 10);

  btnClose_ = new QPushButton(QStringLiteral("Close"), this);
  btnClose_->setObjectName(QStringLiteral("btnClose"));
  btnClose_->setGeometry(264, 176, 82, 25);
  // As the default button, Close is pressed by Enter when the focused widget does not take the
  // key.
  btnClose_->setDefault(true);
  connect(btnClose_, &QPushButton::clicked, this, &QDialog::accept);  // btnCloseClick

  // Tab order: the link, then Close.
  QWidget::setTabOrder(link_, btnClose_);
}

void AboutWindow::showEvent(QShowEvent* event) {
  formShow();
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    // frameGeometry includes the window frame, so the whole decorated window is centred and move
    // places the frame's top-left.
    QRect r = frameGeometry();
    r.moveCenter(screen->availableGeometry().center());
    move(r.topLeft());
  }
  QDialog::showEvent(event);
  // Focus is set after the base show so Close, not the link, has it each time the dialog opens.
  btnClose_->setFocus();
}

void AboutWindow::formShow() {
  // An absent or empty title keeps the label's current text, initially kAboutDesignTitle;
  // adjustSize runs either way so the label fits what it shows.
  if (texts_.title && !texts_.title->empty()) title_->setText(fromLatin1(texts_.title));
  title_->adjustSize();
  if (texts_.aboutText && !texts_.aboutText->empty()) {
    // Texts of the payload break lines with CR LF.
    text_->setText(fromLatin1(texts_.aboutText).replace(QLatin1String("\r\n"), QLatin1String("\n")));
  }
  const bool hasLink = texts_.website && !texts_.website->empty();
  // With no website the link is hidden, and a hidden label takes no focus, so Tab goes straight to
  // Close.
  link_->setVisible(hasLink);
  if (hasLink) {
    const QString address = fromLatin1(texts_.website);
    // At most 193 pixels: a longer address is shortened in its middle; the
    // tool tip and the accessible name keep the whole of it.
    link_->setText(QFontMetrics(link_->font()).elidedText(address, Qt::ElideMiddle, kLinkMaxWidth));
    link_->setToolTip(address);
    link_->setAccessibleName(address);
    link_->adjustSize();
  }
}

void AboutWindow::LinkClick() {
  // An address without a scheme is opened as a web address, as the panel's
  // Website button does; the opener takes nothing but web and mail addresses.
  if (texts_.website && !texts_.website->empty() && openAddress_)
    openAddress_(payload::completedAddress(*texts_.website));
}

bool AboutWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == link_) {
    // Release, not press, and only inside the label's rect: a press dragged off the link before
    // release opens nothing.
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
        link_->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
      LinkClick();
      // Returning true consumes the event so the label does not handle it as well.
      return true;
    }
    if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Space) {
        LinkClick();
        return true;
      }
    }
  }
  // Other events, and events of other watched objects, go to the base filter.
  return QDialog::eventFilter(watched, event);
}

}  // namespace lantern::app
