#include "app/SaverSession.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <exception>

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QThread>

#include "app/ApplicationTitle.h"
#include "app/PanelDisplay.h"
#include "app/PreviewImage.h"
#include "app/ShowFlash.h"
#include "app/SurfaceView.h"
#include "app/panel/CfgBox.h"
#include "core/Blit.h"
#include "core/Color.h"
#include "core/Trace.h"
#include "payload/PayloadError.h"
#include "payload/TempDir.h"
#include "payload/TempFiles.h"
#include "payload/UserFolders.h"
#include "payload/WebAddress.h"
#include "platform/AddressOpener.h"
#include "platform/CaptureDesktop.h"
#include "platform/DesktopWallpaperSetter.h"
#include "platform/SaverMediaPlayer.h"
#include "settings/JsonSettingsStore.h"
#include "settings/SettingsWrite.h"
#include "show/EngineTransitions.h"
#include "show/ThreadLoadRunner.h"

namespace lantern::app {
namespace {

QString displayText(std::string_view text) {
  // Message texts use CR LF line breaks; Qt breaks lines at LF.
  return QString::fromUtf8(text.data(), qsizetype(text.size())).replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

void fill(Surface& s, Pixel colour) {
  s.bitmap().fill(colour);
  s.repaintFromBitmap();
}

}  // namespace

SaverSession::SaverSession(LaunchDecision launch, Services services)
    : launch_(std::move(launch)),
      mode_(saverModeOf(launch_.action).value_or(SaverMode::Configuration)),
      services_(std::move(services)),
      window_(std::make_unique<TSSWindow>()) {
  if (!services_.openAddress) services_.openAddress = [](const std::string& a) { platform::openAddress(a); };
  window_->setCloseHandler([this] { requestEnd(EndReason::Closed, 0); });
}

SaverSession::~SaverSession() {
  formClose(EndReason::Destroyed);
  // No worker may outlive the show whose completion handler it would call.
  if (transitions_) transitions_->stopAndWait();
}

void SaverSession::start() {
  // The bitmap of Image32 has the primary screen's size (a host window's
  // size when we draw inside one; the saver start-up resizes it).
  window_->primaryView()->surface().resize(TSSWindow::primaryScreenSize());
  switch (mode_) {
    case SaverMode::Saver: startSaver(); break;
    case SaverMode::Preview: startPreview(); break;
    case SaverMode::Configuration: startConfiguration(); break;
  }
}

// ---- Saver -----------------------------------------------------------------

void SaverSession::startSaver() {
  Size size = TSSWindow::primaryScreenSize();
  if (launch_.hostWindow) {
    host_ = platform::X11HostWindow::watch(
        *launch_.hostWindow, {[this](Size s) { hostResized(s); },
                              [this] { requestEnd(EndReason::HostGone, 0); }});
    if (!host_) return failStart("cannot draw into window " + launch_.windowText +
                                 ": no such X11 window (or no X11 display)");
    size = host_->size();
  }
  // What the framework does for the saver: cursor hidden, window borderless
  // and on top of the others.
  frameworkActive_ = true;
  services_.cursor.hide();
  if (!launch_.hostWindow) window_->makeSaverWindow();
  window_->primaryView()->surface().resize(size);
  random_.seedFromClock();

  if (!readSaver(size)) return;
  exitLink_ = payload::completedAddress(payload_->extra.Exitlink());
  // The panel that movies play in: videos and Flash movies alike.
  panelDisplay_ = std::make_unique<PanelDisplay>(*window_->panelDisplay(), window_->primaryView()->surface());
  // Keys and clicks that X gives to a player's window over the panel. Our
  // own windows cover the screen: all input is the show's. Inside a host's
  // window only what is aimed at the movie is.
  panelDisplay_->setRawInputHandler(
      [this](const platform::RawInput& in) {
        if (inputFilter_ && !closed_) inputFilter_->handleRaw(in);
      },
      launch_.hostWindow ? RawInputScope::OverPanel : RawInputScope::Anywhere);
  if (!startFlash()) return;
  installInputFilter();

  // One window per monitor: with a host window the host starts one process
  // per monitor, so only our own full-screen windows cover a second one.
  if (!launch_.hostWindow && QGuiApplication::screens().size() > 1) {
    if (SurfaceView* form = window_->createSecondMonitorForm()) second_ = &form->surface();
  }

  // The first item is extracted and decoded on the worker while the window
  // is made and mapped: its result reaches the screen through the event
  // loop, which runs once the window is there. A desktop start has nothing
  // to prepare (it shows the captured desktop at once), so its window comes
  // first.
  const bool windowFirst = setup_->settings.DesktopStart;
  if (windowFirst && !showWindow(size)) return;
  startMedia();
  // The music starts before the first item is shown.
  media_->startMusic();
  startShow();
  if (!windowFirst) showWindow(size);  // a failure ends the run
}

bool SaverSession::showWindow(Size size) {
  if (windowShown_) return true;
  windowShown_ = true;
  // Frames reach the display from the screen picture itself. The view's
  // native window is made now, when the window is about to be shown (a
  // failed start shows only its message).
  SurfaceView& view = *window_->primaryView();
  view.shareScreenWithDisplay();
  // The shared screen picture starts black: what a started show has put on
  // the screen so far (the window's colour) goes onto it.
  if (show_) view.surface().repaintFromBitmap();
  if (launch_.hostWindow) {
    if (!window_->embedInto(*launch_.hostWindow, size)) {
      failStart("cannot use window " + launch_.windowText);
      return false;
    }
  } else {
    window_->showOnPrimaryScreen();
  }
  return true;
}

// The Flash control is created at start when the show holds Flash items:
// its web engine takes seconds to start, so it starts now rather than at the
// first movie. A payload's control section alone asks for nothing: that
// section is a Windows program, never written or run, and without a movie
// to play the helper is not needed. When the installed module is missing or
// cannot start, it is looked for once more, then the run ends with the
// message.
bool SaverSession::startFlash() {
  const bool flashItems = std::any_of(setup_->items.begin(), setup_->items.end(), [](const payload::ItemEntry& e) {
    return itemKindOf(e.Ext) == ItemKind::Flash;
  });
  if (!flashItems) return true;
  const std::string exeDir = QFileInfo(QString::fromStdString(services_.exePath)).absolutePath().toStdString();
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      flashControl_ = std::make_unique<platform::FlashPlayerProcess>(platform::findFlashPlayer(exeDir));
      flashControl_->start();
      break;
    } catch (const media::FlashError& e) {
      Trace(std::string("Flash control: ") + e.what());
      flashControl_.reset();
    }
  }
  if (!flashControl_) {
    if (windowShown_) leaveScreen();  // up while a background picture decoded
    services_.cursor.show();
    tellUser(QMessageBox::Warning, QStringLiteral("Screen Saver"), "Unable to find Macromedia Shockwave Flash.",
             "Unable to find Macromedia Shockwave Flash. (the Flash player helper cannot be started)");
    readFailed_ = true;
    requestEnd(EndReason::StartFailed, 1);
    return false;
  }
  flash_ = std::make_unique<media::SaverFlash>(*flashControl_, *panelDisplay_, random_);
  showFlash_ = std::make_unique<ShowFlash>(*flash_);
  flashTimer_ = std::make_unique<platform::QtShowTimer>();
  return true;
}

bool SaverSession::readSaver(Size size) {
  return readData([&] {
    payload::PayloadReader reader(services_.exePath, payload::ReadMode::Saver);
    reader.readTrailer();
    reader.readExtraData();
    applySettings(reader.payload(), payload::ReadMode::Saver);
    const settings::SaverSettings& s = settings_->settings;

    background_.emplace(loader_, backgroundLookOf(reader.payload().header));
    windowColour_ = background_->chooseColours(random_);
    // The desktop is read now, while no window of ours covers it yet.
    if (s.DesktopStart) {
      desktop_.resize(size.width, size.height, 0xFF000000);
      platform::CaptureDesktop(desktop_);
    }

    reader.readDirectories();
    reader.beginBackground();
    paintBackground(payload::PayloadFiles(reader.payload(), reader.payload().tempDir), size);
    if (endRequested_) return;  // ended while the picture decoded
    reader.endBackground();
    reader.readMusic(s.PlayOneRandom, random_);

    payload_ = reader.take();
    setup_.emplace(showSetupOf(*payload_, s));
  }) && !endRequested_;
}

// A background picture is decoded on the worker while the window is made and
// mapped: the main thread serves input and signals meanwhile, and an end
// stops the decode at once. Nothing else is traced until it is done, so the
// trace reads as if it had been decoded here; its failure fails the read
// here too.
void SaverSession::paintBackground(const payload::PayloadFiles& files, Size size) {
  if (!files.hasBackPicture() || !startLoadWorker()) {
    background_->paintAtRead(files, size);
    return;
  }
  std::exception_ptr failure;
  bool painted = false;
  // Once started, the work's own end (done) or the session's end (formClose
  // cancels the work, and done never runs) comes before this returns.
  loadRunner_->run(
      [&](const CancelFlag& cancel) {
        try {
          background_->paintAtRead(files, size, &cancel);
        } catch (...) {
          failure = std::current_exception();
        }
      },
      [&] {
        painted = true;
      });
  if (!showWindow(size)) return;
  // What the window shows until the show starts: the desktop for a desktop
  // start, else its own colour.
  Surface& primary = window_->primaryView()->surface();
  if (settings_->settings.DesktopStart)
    copyRect(primary.bitmap(), {0, 0}, desktop_, desktop_.rect());
  else
    primary.bitmap().fill(Color32::fromColorRef(windowColour_).pixel());
  primary.repaintFromBitmap();
  installInputFilter();
  // Events are served one batch at a time rather than in a nested loop: a
  // loop started after the application was told to quit returns at once.
  while (!painted && !endRequested_) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  if (endRequested_) return;
  if (failure) std::rethrow_exception(failure);
}

bool SaverSession::startLoadWorker() {
  if (loadRunner_) return true;
  try {
    invoker_ = std::make_unique<platform::QtMainThreadInvoker>();
    loadRunner_ = std::make_unique<ThreadLoadRunner>(*invoker_);
  } catch (const std::logic_error&) {
    return false;  // no application object: loads run inline
  }
  return true;
}

void SaverSession::startMedia() {
  player_ = services_.mediaPlayer;
  if (!player_) {
    ownPlayer_ = std::make_unique<platform::SaverMediaPlayer>();
    player_ = ownPlayer_.get();
  }
  const ShowSetup& setup = *setup_;
  media::MelodySource melodies;
  melodies.extract = [&setup](int k) {
    payload::TempFile file = setup.files.extract(setup.melodies[std::size_t(k)]);
    if (!file) throw std::runtime_error("melody could not be extracted");
    return file.release();  // removed after the melody's end
  };
  melodies.fileOf = [&setup](int k) {
    return payload::tempFilePath(setup.files.tempDir(), payload::TempFileKind::Melody,
                                 setup.melodies[std::size_t(k)].Ext)
        .value_or(std::string());
  };
  const settings::SaverSettings& s = setup.settings;
  media_ = std::make_unique<media::SaverMedia>(
      *player_, std::move(melodies),
      media::PlaylistSettings{int(setup.melodies.size()), s.Loop, s.ShuffleMelody, s.Mute},
      int(setup.items.size()), random_, *panelDisplay_);
  player_->setNotifyHandler([this] { mediaNotify(); });
}

bool SaverSession::startVideo(const std::string& file, int sizeMode) {
  return media_ && media_->startVideo(file, sizeMode);
}

void SaverSession::mediaNotify() {
  if (media_ && media_->mediaEnded() && show_) show_->videoEnded();
}

void SaverSession::stopMedia() {
  // The player stops and its files go; its handle is destroyed while the
  // windows it drew into and the event loop still exist.
  if (media_) media_->stop();
  media_.reset();
  if (player_) player_->setNotifyHandler(nullptr);
  player_ = nullptr;
  ownPlayer_.reset();
  if (panelDisplay_) panelDisplay_->hide();
}

void SaverSession::startShow() {
  // The window's own colour shows until a picture covers it.
  const Pixel colour = Color32::fromColorRef(windowColour_).pixel();
  fill(window_->primaryView()->surface(), colour);
  if (second_) fill(*second_, colour);
  // Transitions draw, and items load, on workers that reach the windows
  // through the main thread's event loop; without one (no application
  // object) items load inline and pictures are copied at once.
  if (startLoadWorker())
    transitions_ = std::make_unique<EngineTransitions>(*invoker_, random_);
  else
    transitions_ = std::make_unique<PlainCopyTransitions>();
  timer_ = std::make_unique<platform::QtShowTimer>();
  SlideShowServices services{
      window_->primaryView()->surface(), second_, *setup_, *background_, loader_, random_, *timer_,
      *transitions_, [this](bool finish) { finishScreenSaver(finish); },
      [this](Bitmap32& into) { copyRect(into, {0, 0}, desktop_, desktop_.rect()); },
      [this](const std::string& file, int sizeMode) { return startVideo(file, sizeMode); }};
  services.flash = showFlash_.get();
  services.flashTimer = flashTimer_.get();
  services.runner = loadRunner_.get();
  show_ = std::make_unique<SlideShow>(services);
  show_->start();
  desktop_.clear();  // a desktop start has used it: that load runs at once
}

void SaverSession::hostResized(Size size) {
  if (mode_ != SaverMode::Saver || size.isEmpty()) return;
  window_->setGeometry(0, 0, size.width, size.height);
  Surface& primary = window_->primaryView()->surface();
  primary.resize(size);
  if (!payload_) return;
  // The window's colour until the show has drawn the background and its
  // item again at the new size.
  primary.bitmap().fill(Color32::fromColorRef(windowColour_).pixel());
  primary.repaintFromBitmap();
  if (show_) show_->resized();
}

void SaverSession::installInputFilter() {
  if (inputFilter_) return;
  inputFilter_ = std::make_unique<DeactivateScrSaver>(DeactivateScrSaver::Actions{
      [this] { return inputContext(); },
      [this](bool finish) { finishScreenSaver(finish); },
      [this] { services_.cursor.show(); },
      [this] {
        if (payload_ && !payload_->extra.F1link().empty()) exitLink_ = payload::completedAddress(payload_->extra.F1link());
      },
      [this] { setCurrentImageAsWallpaper(); }});
  QCoreApplication::instance()->installEventFilter(inputFilter_.get());
}

InputContext SaverSession::inputContext() const {
  InputContext c;
  if (settings_) {
    const settings::SaverSettings& s = settings_->settings;
    c.exits = {s.ExitMouseMove, s.ExitMouseButton, s.ExitKeyboard, s.ExitESC};
  }
  c.startCursorPos = window_->startCursorPos();
  c.multiMonitor = window_->secondMonitorForm() != nullptr;
  return c;
}

void SaverSession::finishScreenSaver(bool finish) {
  // The password check of other systems answers true here; the show's stop
  // (media, a running transition) happens as the window closes.
  if (!finish || closed_) return;
  requestEnd(EndReason::Closed, 0);
}

void SaverSession::setCurrentImageAsWallpaper() {
  // F2: the picture item on the screen (its own file, not the composed
  // screen) becomes the wallpaper; the show goes on whatever happens.
  if (!show_ || !setup_ || !store_) return;
  const int index = show_->pictureOnScreen();
  if (index < 0 || std::size_t(index) >= setup_->items.size()) return;
  // The note goes onto the primary view's last picture, until the next one.
  Surface& primary = window_->primaryView()->surface();
  drawWallpaperMessage(primary.bitmap());
  primary.repaintFromBitmap();

  if (!wallpaper_) {
    WallpaperSetter* setter = services_.wallpaperSetter;
    if (!setter) {
      desktopSetter_ = std::make_unique<platform::DesktopWallpaperSetter>();
      setter = desktopSetter_.get();
    }
    wallpaper_.emplace(WallpaperServices{*store_, *setter, loader_, payload::userDataFolder(), {}});
  }
  payload::TempFile picture;  // removed when the call ends
  try {
    picture = setup_->files.extract(setup_->items[std::size_t(index)], payload::TempFileKind::Wallpaper);
  } catch (const std::exception&) {
    // A refused extension: reported as a failed extraction below.
  }
  wallpaper_->setFromPicture(picture ? std::filesystem::path(picture.path()) : std::filesystem::path(),
                             int(setup_->settings.Stretch));
}

// ---- Preview ---------------------------------------------------------------

void SaverSession::startPreview() {
  frameworkActive_ = true;
  if (launch_.previewParent) {
    host_ = platform::X11HostWindow::watch(*launch_.previewParent,
                                           {nullptr, [this] { requestEnd(EndReason::HostGone, 0); }});
    if (!host_) return failStart("cannot show the preview in window " + launch_.windowText +
                                 ": no such X11 window (or no X11 display)");
    if (!window_->embedInto(*launch_.previewParent, TSSWindow::kPreviewSize))
      return failStart("cannot use window " + launch_.windowText);
  } else {
    window_->showAsPreviewWindow();
  }
  window_->showPreview(LoadPreviewImage(services_.exePath));
}

// ---- Configuration ---------------------------------------------------------

void SaverSession::startConfiguration() {
  frameworkActive_ = true;
  if (!readConfiguration()) return;
  reportDamagedSettings();
  const payload::PayloadHeader& h = payload_->header;
  const payload::TSCVarSizeInfo& x = payload_->extra;
  PanelServices services;
  services.openAddress = services_.openAddress;
  services.close = [this] { window_->close(); };
  QWidget* area = window_->configurationPanel();
  panel_ = new CfgBox(settings_->panel,
                      {h.BannerSize, h.MelodyCount, x.Title(), x.AboutText(), x.Website(), x.Bannerlink()},
                      std::move(services), area);
  area->resize(panel_->size());
  window_->showAsPanel();
}

bool SaverSession::readConfiguration() {
  return readData([&] {
    payload::PayloadReader reader(services_.exePath, payload::ReadMode::Configuration);
    reader.readTrailer();
    reader.readExtraData();
    applySettings(reader.payload(), payload::ReadMode::Configuration);
    payload_ = reader.take();
  });
}

// ---- Reading the payload ---------------------------------------------------

template <class Stages>
bool SaverSession::readData(Stages stages) {
  try {
    stages();
    return true;
  } catch (const payload::PayloadOpenError& e) {
    // Not a damaged payload: the program file itself cannot be read.
    failStart(e.what());
  } catch (const std::exception& e) {
    showReadFailure(e.what());
  }
  return false;
}

void SaverSession::applySettings(const payload::Payload& read, payload::ReadMode mode) {
  if (!store_) store_ = std::make_unique<settings::JsonSettingsStore>(settings::JsonSettingsStore::defaultFolder());
  settings_ = settings::readSettings(*store_, read.header, read.extra, mode);
  const QString title = QString::fromLatin1(read.extra.Title().data(), qsizetype(read.extra.Title().size()));
  setApplicationTitle(title);
  window_->setWindowTitle(title);
}

void SaverSession::tellUser(QMessageBox::Icon icon, const QString& title, std::string_view text,
                            const std::string& line) {
  std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, line.c_str());
  Trace(line);
  // A host's window covers the screen and nobody may be there to answer:
  // no box opens outside it.
  if (launch_.hostStarted) return;
  QMessageBox box(icon, title, displayText(text), QMessageBox::Ok);
  box.exec();
}

void SaverSession::showReadFailure(std::string_view reason) {
  readFailed_ = true;
  if (windowShown_) leaveScreen();  // a background picture fails with the window up
  services_.cursor.show();
  tellUser(QMessageBox::Critical, applicationTitle(), payload::kReadFailureMessage,
           "the saver cannot run: " + std::string(reason));
  requestEnd(EndReason::StartFailed, 1);
}

void SaverSession::reportDamagedSettings() {
  if (!settings_ || !settings_->damage) return;
  const std::string text = settings::damagedFileMessage(*settings_->damage);
  tellUser(QMessageBox::Warning, applicationTitle(), text, text);
}

void SaverSession::failStart(const std::string& message) {
  // Under the name it was run by: a saver is a copy of the engine.
  std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, message.c_str());
  readFailed_ = true;
  requestEnd(EndReason::StartFailed, 1);
}

// ---- Ending ----------------------------------------------------------------

void SaverSession::leaveScreen() {
  if (inputFilter_) QCoreApplication::instance()->removeEventFilter(inputFilter_.get());
  window_->hideAll();
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) QGuiApplication::sync();
}

void SaverSession::requestEnd(EndReason reason, int exitCode) {
  if (!endRequested_) exitCode_ = readFailed_ ? 1 : exitCode;
  endRequested_ = true;
  formClose(reason);
  // Leaves every running event loop, a message box's too. Before the main
  // loop runs the caller sees endRequested() instead (exit() would make the
  // next event loop return at once).
  if (QThread::currentThread()->loopLevel() > 0) QCoreApplication::exit(exitCode_);
}

void SaverSession::formClose(EndReason reason) {
  if (closed_) return;
  closed_ = true;
  // The windows leave the screen first, at once (the request goes
  // out now, not when the event loop next runs), and the input filter goes
  // with them. Stopping what runs behind them can take a while.
  leaveScreen();
  // Stops the timer and any transition, and waits for the worker, before the
  // windows it draws on go away (hidden is not gone); a load before the
  // show (the background picture) stops the same way.
  if (show_) show_->stop();
  if (loadRunner_) loadRunner_->cancel();
  stopMedia();
  // The Flash module ends with the show (and its processes with it).
  if (flashControl_) flashControl_->end();
  // A running effect preview ends at once, without its remaining frames.
  if (panel_) panel_->closing();
  payload::removeTempFile(payload::TempFileKind::Data);
  if (frameworkActive_) {
    // The window hides (cursor shown once), then the framework's teardown
    // shows it once more.
    services_.cursor.show();
    services_.cursor.show();
    frameworkActive_ = false;
  }
  // Closing the panel writes the settings; a signal ends without writing.
  if (reason == EndReason::Closed && mode_ == SaverMode::Configuration && settings_ && store_ && payload_) {
    const settings::StoreWriteResult r =
        settings::writeSettingsFromPanel(*store_, payload_->extra.Title(), settings_->panel);
    if (!r.ok) std::fprintf(stderr, "%s: settings not saved: %s\n", program_invocation_short_name, r.error.c_str());
  }
  // Only a show that the user ended opens the exit address.
  if (reason == EndReason::Closed && mode_ == SaverMode::Saver && !exitLink_.empty())
    services_.openAddress(exitLink_);
  window_->releaseSecondMonitorForm();
  second_ = nullptr;
}

}  // namespace lantern::app
