#include "app/TSSWindow.h"

#include <cstdio>
#include <exception>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QThread>
#include <QWindow>

#include "app/ApplicationTitle.h"
#include "app/PictureView.h"
#include "app/PreviewImage.h"
#include "app/SurfaceView.h"
#include "core/Trace.h"
#include "platform/AddressOpener.h"
#include "settings/JsonSettingsStore.h"
#include "settings/SettingsWrite.h"
#include "payload/PayloadError.h"
#include "payload/TempDir.h"

namespace lantern::app {
namespace {

constexpr Size kDesignedSize{616, 490};
constexpr Size kPreviewSize{152, 112};
constexpr Size kPanelSize{505, 381};

Size sizeOf(const QRect& r) { return {r.width(), r.height()}; }

// The primary screen's area; a plain 640 x 480 when the display reports no screen.
QRect primaryGeometry() {
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->geometry() : QRect(0, 0, 640, 480);
}

QScreen* secondScreen() {
  QScreen* primary = QGuiApplication::primaryScreen();
  for (QScreen* s : QGuiApplication::screens())
    if (s != primary) return s;
  return nullptr;
}

QString displayText(std::string_view text) {
  // Message texts use CR LF line breaks; Qt breaks lines at LF.
  return QString::fromLatin1(text.data(), qsizetype(text.size())).replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

void removeTempFile(const char* name) {
  try {
    const std::string path = payload::GetTempDir() + name;
    std::remove(path.c_str());
  } catch (const std::exception&) {
    // No private folder: nothing of ours to remove.
  }
}

}  // namespace

TSSWindow::TSSWindow(LaunchDecision launch, Services services)
    : launch_(std::move(launch)),
      mode_(saverModeOf(launch_.action).value_or(SaverMode::Configuration)),
      cursor_(services.cursor),
      exePath_(std::move(services.exePath)),
      openAddress_(std::move(services.openAddress)),
      show_(std::move(services.show)) {
  if (!openAddress_) openAddress_ = [](const std::string& a) { platform::openAddress(a); };
  setObjectName(QStringLiteral("SSWindow"));
  setWindowTitle(applicationTitle());
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, Qt::black);
  setPalette(p);
  resize(kDesignedSize.width, kDesignedSize.height);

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
  formClose(EndReason::Destroyed);
  // Our native window is a child of the host's; let go of it before the
  // foreign window object goes away.
  if (foreignHost_ && windowHandle()) windowHandle()->setParent(nullptr);
  delete foreignHost_;
}

void TSSWindow::formCreate() {
  // The bitmap of Image32 has the primary screen's size (a host window's
  // size when we draw inside one; the saver set-up resizes it).
  image32_->surface().resize(sizeOf(primaryGeometry()));
  switch (mode_) {
    case SaverMode::Saver: setUpSaver(); break;
    case SaverMode::Preview: setUpPreview(); break;
    case SaverMode::Configuration: setUpConfiguration(); break;
  }
}

// ---- Saver -----------------------------------------------------------------

void TSSWindow::setUpSaver() {
  Size size = sizeOf(primaryGeometry());
  if (launch_.hostWindow) {
    host_ = platform::X11HostWindow::watch(
        *launch_.hostWindow, {[this](Size s) { hostResized(s); },
                              [this] { requestEnd(EndReason::HostGone, 0); }});
    if (!host_) return failStart("cannot draw into window " + std::to_string(*launch_.hostWindow) +
                                 ": no such X11 window (or no X11 display)");
    size = host_->size();
  }
  // What the framework does for the saver: cursor hidden, window borderless
  // and on top of the others.
  frameworkActive_ = true;
  cursor_.hide();
  if (!launch_.hostWindow)
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);

  image32_->surface().resize(size);
  random_.seedFromClock();
  if (!show_) show_ = makeSaverShow();
  context_ = std::make_unique<SaverContext>(SaverContext{
      image32_->surface(), nullptr, nullptr, cursor_, random_,
      [this](bool finish) { finishScreenSaver(finish); }});

  payload::ReadSteps steps;
  show_->addReadSteps(*context_, steps);
  if (!readData(payload::ReadMode::Saver, std::move(steps))) return;
  context_->payload = &*payload_;
  exitLink_ = payload_->extra.Exitlink();
  installInputFilter();

  // One window per monitor: with a host window the host starts one process
  // per monitor, so only our own full-screen windows cover a second one.
  if (!launch_.hostWindow && QGuiApplication::screens().size() > 1) createSecondMonitorForm();

  if (launch_.hostWindow) {
    if (!embedInto(*launch_.hostWindow, size)) return;
  } else {
    setGeometry(primaryGeometry());
    showFullScreen();
    // Without a window manager nothing acts on the full-screen state.
    setGeometry(primaryGeometry());
  }
  show_->start(*context_);
}

void TSSWindow::createSecondMonitorForm() {
  QScreen* screen = secondScreen();
  if (!screen) return;
  secondMonitorForm_ = std::make_unique<SurfaceView>();
  SurfaceView* form = secondMonitorForm_.get();
  form->setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  form->setWindowTitle(applicationTitle());
  form->setAttribute(Qt::WA_NativeWindow);
  form->winId();
  form->windowHandle()->setScreen(screen);
  form->surface().resize(sizeOf(screen->geometry()));
  form->setGeometry(screen->geometry());
  form->showFullScreen();
  form->setGeometry(screen->geometry());
  context_->second = &form->surface();
}

void TSSWindow::hostResized(Size size) {
  if (mode_ != SaverMode::Saver || size.isEmpty()) return;
  setGeometry(0, 0, size.width, size.height);
  image32_->surface().resize(size);
  if (show_ && context_ && payload_) show_->surfacesResized(*context_);
}

void TSSWindow::installInputFilter() {
  inputFilter_ = std::make_unique<DeactivateScrSaver>(DeactivateScrSaver::Actions{
      [this] { return inputContext(); },
      [this](bool finish) { finishScreenSaver(finish); },
      [this] { cursor_.show(); },
      [this] {
        if (payload_ && !payload_->extra.F1link().empty()) exitLink_ = payload_->extra.F1link();
      },
      [this] {
        if (show_ && context_) show_->setCurrentImageAsWallpaper(*context_);
      }});
  QCoreApplication::instance()->installEventFilter(inputFilter_.get());
}

InputContext TSSWindow::inputContext() const {
  InputContext c;
  if (payload_) {
    const payload::PayloadHeader& h = payload_->header;
    c.exits = {h.ExitMouseMove != 0, h.ExitMouseButton != 0, h.ExitKeyboard != 0, h.ExitESC != 0};
  }
  c.startCursorPos = startCursorPos_;
  c.multiMonitor = secondMonitorForm_ != nullptr;
  return c;
}

void TSSWindow::finishScreenSaver(bool finish) {
  // The password check of other systems answers true here; the show's stop
  // (media, a running transition) happens as the window closes.
  if (!finish || closed_) return;
  requestEnd(EndReason::Closed, 0);
}

// ---- Preview ---------------------------------------------------------------

void TSSWindow::setUpPreview() {
  frameworkActive_ = true;
  if (launch_.previewParent) {
    host_ = platform::X11HostWindow::watch(*launch_.previewParent,
                                           {nullptr, [this] { requestEnd(EndReason::HostGone, 0); }});
    if (!host_) return failStart("cannot show the preview in window " +
                                 std::to_string(*launch_.previewParent) +
                                 ": no such X11 window (or no X11 display)");
    if (!embedInto(*launch_.previewParent, kPreviewSize)) return;
  } else {
    resize(kPreviewSize.width, kPreviewSize.height);
    show();
  }
  image32_->hide();
  prImage_->show();
  prImage_->setPicture(LoadPreviewImage(exePath_));
}

// ---- Configuration ---------------------------------------------------------

void TSSWindow::setUpConfiguration() {
  frameworkActive_ = true;
  if (!readData(payload::ReadMode::Configuration, {})) return;
  reportDamagedSettings();
  image32_->hide();
  prImage_->hide();
  panelDisplay_->hide();
  cfgBox_->move(0, 0);
  cfgBox_->show();
  cfgBox_->raise();
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
  setFixedSize(kPanelSize.width, kPanelSize.height);
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect r(QPoint(0, 0), QSize(kPanelSize.width, kPanelSize.height));
    r.moveCenter(screen->availableGeometry().center());
    move(r.topLeft());
  }
  show();
}

// ---- Reading the payload ---------------------------------------------------

bool TSSWindow::readData(payload::ReadMode mode, payload::ReadSteps steps) {
  auto showSteps = std::move(steps.settings);
  if (!store_) store_ = std::make_unique<settings::JsonSettingsStore>(settings::JsonSettingsStore::defaultFolder());
  steps.settings = [this, mode, showSteps](payload::PayloadHeader& h, payload::TSCVarSizeInfo& x) {
    // The stored settings over the payload's defaults, put back into the
    // header that the rest of the program reads.
    settings_ = settings::readSettings(*store_, h, x, mode);
    if (showSteps) showSteps(h, x);
    const QString title = QString::fromLatin1(x.Title().data(), qsizetype(x.Title().size()));
    setApplicationTitle(title);
    setWindowTitle(title);
  };
  try {
    payload_ = payload::readPayload(exePath_, mode, steps);
    return true;
  } catch (const payload::PayloadOpenError& e) {
    // Not a damaged payload: the program file itself cannot be read.
    failStart(e.what());
  } catch (const std::exception& e) {
    Trace(std::string("ReadData: ") + e.what());
    showReadFailure();
  }
  return false;
}

void TSSWindow::showReadFailure() {
  readFailed_ = true;
  cursor_.show();
  QMessageBox box(QMessageBox::Critical, applicationTitle(), displayText(payload::kReadFailureMessage),
                  QMessageBox::Ok);
  box.exec();
  requestEnd(EndReason::StartFailed, 1);
}

void TSSWindow::reportDamagedSettings() {
  if (!settings_ || !settings_->damage) return;
  QMessageBox box(QMessageBox::Warning, applicationTitle(),
                  QString::fromStdString(settings::damagedFileMessage(*settings_->damage)), QMessageBox::Ok);
  box.exec();
}

void TSSWindow::failStart(const std::string& message) {
  std::fprintf(stderr, "lanternslide: %s\n", message.c_str());
  readFailed_ = true;
  requestEnd(EndReason::StartFailed, 1);
}

// ---- Host windows ----------------------------------------------------------

bool TSSWindow::embedInto(platform::X11WindowId id, Size size) {
  foreignHost_ = QWindow::fromWinId(WId(id));
  if (!foreignHost_) {
    failStart("cannot use window " + std::to_string(id));
    return false;
  }
  setAttribute(Qt::WA_NativeWindow);
  winId();
  windowHandle()->setParent(foreignHost_);
  setGeometry(0, 0, size.width, size.height);
  show();
  return true;
}

// ---- Showing and ending ----------------------------------------------------

void TSSWindow::showEvent(QShowEvent* event) {
  // FormShow: the reference point of the mouse-move exit test.
  const QPoint p = QCursor::pos();
  startCursorPos_ = {p.x(), p.y()};
  QWidget::showEvent(event);
}

void TSSWindow::closeEvent(QCloseEvent* event) {
  event->accept();
  requestEnd(EndReason::Closed, 0);
}

void TSSWindow::resizeEvent(QResizeEvent* event) {
  prImage_->setGeometry(rect());
  image32_->setGeometry(rect());
  panelDisplay_->setGeometry(rect());
  QWidget::resizeEvent(event);
}

void TSSWindow::requestEnd(EndReason reason, int exitCode) {
  if (!endRequested_) exitCode_ = readFailed_ ? 1 : exitCode;
  endRequested_ = true;
  formClose(reason);
  // Leaves every running event loop, a message box's too. Before the main
  // loop runs the caller sees endRequested() instead (exit() would make the
  // next event loop return at once).
  if (QThread::currentThread()->loopLevel() > 0) QCoreApplication::exit(exitCode_);
}

void TSSWindow::formClose(EndReason reason) {
  if (closed_) return;
  closed_ = true;
  if (show_ && context_) show_->stop(*context_);
  // FormHide: the input filter goes with the window.
  if (inputFilter_) QCoreApplication::instance()->removeEventFilter(inputFilter_.get());
  hide();
  if (secondMonitorForm_) secondMonitorForm_->hide();
  removeTempFile("SSDATA.DAT");
  if (frameworkActive_) {
    // The window hides (cursor shown once), then the framework's teardown
    // shows it once more.
    cursor_.show();
    cursor_.show();
    frameworkActive_ = false;
  }
  // Closing the panel writes the settings; a signal ends without writing.
  if (reason == EndReason::Closed && mode_ == SaverMode::Configuration && settings_ && store_ && payload_) {
    const settings::StoreWriteResult r =
        settings::writeSettingsFromPanel(*store_, payload_->extra.Title(), settings_->panel);
    if (!r.ok) std::fprintf(stderr, "lanternslide: settings not saved: %s\n", r.error.c_str());
  }
  // Only a show that the user ended opens the exit address.
  if (reason == EndReason::Closed && mode_ == SaverMode::Saver && !exitLink_.empty())
    openAddress_(exitLink_);
  secondMonitorForm_.reset();
}

}  // namespace lantern::app
