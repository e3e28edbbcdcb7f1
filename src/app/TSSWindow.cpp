/*
 * Builds the main window, switches its look and placement for each mode, and hosts four child
 * views. The constructor creates the surface view visible and the preview picture, the
 * configuration panel's area and a black panel display hidden. resizeEvent keeps the surface and
 * preview views covering the whole client area. A mode is entered through a call sequence such as
 * makeSaverWindow then showOnPrimaryScreen, embedInto, showAsPreviewWindow and showPreview, or
 * showAsPanel. A second-monitor SurfaceView is a separate top-level window held in a unique_ptr
 * and destroyed by releaseSecondMonitorForm.
 */
#include "app/TSSWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include "app/ApplicationTitle.h"
#include "app/PictureView.h"
#include "app/SurfaceView.h"

namespace lantern::app {
namespace {

Size sizeOf(const QRect& r) { return {r.width(), r.height()}; }

// The primary screen's area; a plain 640 x 480 when the display reports no screen.
QRect primaryGeometry() {
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->geometry() : QRect(0, 0, 640, 480);
}

// Returns the first screen in Qt's list that is not the primary one, so with three or more
// monitors only that one is used; null means a single monitor.
QScreen* secondScreen() {
  QScreen* primary = QGuiApplication::primaryScreen();
  for (QScreen* s : QGuiApplication::screens())
    if (s != primary) return s;
  return nullptr;
}

}  // namespace

TSSWindow::TSSWindow() {
  setObjectName(QStringLiteral("SSWindow"));
  setWindowTitle(applicationTitle());
  // Auto-fill with a black Window colour makes any area no child covers black; the same palette p
  // is given to panelDisplay_ below.
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, Qt::black);
  setPalette(p);
  resize(kDesignedSize.width, kDesignedSize.height);

  // Children are parented to this window so Qt deletes them with it; only the second-monitor form
  // is held by a unique_ptr, being a top-level window of its own.
  prImage_ = new PictureView(this);
  prImage_->hide();
  image32_ = new SurfaceView(this);
  cfgBox_ = new QWidget(this);
  cfgBox_->setObjectName(QStringLiteral("CfgBox"));
  cfgBox_->resize(kPanelSize.width, kPanelSize.height);
  cfgBox_->hide();
  panelDisplay_ = new QWidget(this);
  panelDisplay_->setObjectName(QStringLiteral("PanelDisplay"));
  panelDisplay_->setAutoFillBackground(true);
  panelDisplay_->setPalette(p);
  panelDisplay_->hide();
}

TSSWindow::~TSSWindow() {
  // Our native window is a child of the host's; let go of it before the
  // foreign window object goes away.
  if (foreignHost_ && windowHandle()) windowHandle()->setParent(nullptr);
  // foreignHost_ was made by QWindow::fromWinId in embedInto and is owned here, so it is deleted
  // only after our handle has been detached from it.
  delete foreignHost_;
}

Size TSSWindow::primaryScreenSize() { return sizeOf(primaryGeometry()); }

void TSSWindow::makeSaverWindow() {
  // Only sets the flags; setWindowFlags hides a shown widget, so showOnPrimaryScreen is expected
  // to follow.
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
}

void TSSWindow::showOnPrimaryScreen() {
  // Geometry set before showFullScreen as well, so the window first appears over the primary
  // screen rather than at its last place.
  setGeometry(primaryGeometry());
  showFullScreen();
  // Without a window manager nothing acts on the full-screen state.
  setGeometry(primaryGeometry());
}

bool TSSWindow::embedInto(platform::X11WindowId id, Size size) {
  foreignHost_ = QWindow::fromWinId(WId(id));
  // When Qt cannot wrap the id it returns null, and the embed fails before any attribute of this
  // window changes.
  if (!foreignHost_) return false;
  setAttribute(Qt::WA_NativeWindow);
  // Forces the native window to exist now, so windowHandle() is non-null for the reparent on the
  // next line.
  winId();
  windowHandle()->setParent(foreignHost_);
  setGeometry(0, 0, size.width, size.height);
  show();
  return true;
}

SurfaceView* TSSWindow::createSecondMonitorForm() {
  QScreen* screen = secondScreen();
  if (!screen) return nullptr;
  // Replaces any earlier form; the old SurfaceView is destroyed when the unique_ptr takes the new
  // one.
  secondMonitorForm_ = std::make_unique<SurfaceView>();
  SurfaceView* form = secondMonitorForm_.get();
  form->setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  form->setWindowTitle(applicationTitle());
  form->setAttribute(Qt::WA_NativeWindow);
  // The native window is created first so its QWindow can be put on the second screen before
  // showing; full-screen then applies to that screen.
  form->winId();
  form->windowHandle()->setScreen(screen);
  // The result is ignored: without shared memory the form paints through Qt instead.
  form->shareScreenWithDisplay();
  // The surface gets the monitor's size from QScreen::geometry, for example 1920 x 1080 on such a
  // monitor.
  form->surface().resize(sizeOf(screen->geometry()));
  form->setGeometry(screen->geometry());
  form->showFullScreen();
  // Repeated after showFullScreen for the same reason as in showOnPrimaryScreen: no window manager
  // may act on the full-screen state.
  form->setGeometry(screen->geometry());
  return form;
}

void TSSWindow::showAsPreviewWindow() {
  resize(kPreviewSize.width, kPreviewSize.height);
  show();
}

void TSSWindow::showPreview(QImage picture) {
  // The surface view is hidden so the stretched preview picture is the only view drawn.
  image32_->hide();
  prImage_->show();
  prImage_->setPicture(std::move(picture));
}

void TSSWindow::showAsPanel() {
  image32_->hide();
  prImage_->hide();
  panelDisplay_->hide();
  cfgBox_->move(0, 0);
  cfgBox_->show();
  cfgBox_->raise();
  // A dialog in the desktop's colours, not the show's black.
  setPalette(QApplication::palette());
  // Changing the flags hides the window, hence show() at the end; setFixedSize then takes
  // cfgBox_'s current size, 505 x 381 unless the panel has resized it.
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
  setFixedSize(cfgBox_->size());
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    // Centres on the available area: with 1920 x 1040 centred at (960, 520), a 505 x 381 dialog
    // gets its top-left at (708, 330).
    QRect r(QPoint(0, 0), cfgBox_->size());
    r.moveCenter(screen->availableGeometry().center());
    move(r.topLeft());
  }
  show();
}

void TSSWindow::hideAll() {
  hide();
  // The second-monitor form is only hidden here; releaseSecondMonitorForm destroys it.
  if (secondMonitorForm_) secondMonitorForm_->hide();
}

void TSSWindow::releaseSecondMonitorForm() { secondMonitorForm_.reset(); }

void TSSWindow::showEvent(QShowEvent* event) {
  // Shown: the reference point of the mouse-move exit test.
  const QPoint p = QCursor::pos();
  startCursorPos_ = {p.x(), p.y()};
  QWidget::showEvent(event);
}

void TSSWindow::closeEvent(QCloseEvent* event) {
  // Accepted every time, so the close always goes ahead; onClose_, when set, decides what follows.
  event->accept();
  if (onClose_) onClose_();
}

void TSSWindow::resizeEvent(QResizeEvent* event) {
  // Only the two views track the client rect; cfgBox_ and panelDisplay_ are not resized here.
  prImage_->setGeometry(rect());
  image32_->setGeometry(rect());
  QWidget::resizeEvent(event);
}

}  // namespace lantern::app
