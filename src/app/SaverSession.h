#pragma once
// One run of the saver: the start-up of its mode (start), the services
// the show is handed, and the end (FormClose). TSSWindow is the window the
// session drives; everything the modes decide lives here.
//
// Saver start-up, one straight sequence (startSaver):
//   header and mark, extra data             payload::PayloadReader
//   stored settings over the defaults       settings::readSettings
//   window colour, random colours, desktop  ShowBackground::chooseColours, platform::CaptureDesktop
//   temporary folder, item and mask lists   payload::PayloadReader
//   background painted (its picture)        ShowBackground::paintAtRead
//     a picture decodes on the worker while the window is made and mapped
//   melodies (PlayOneRandom)                payload::PayloadReader
//   Flash control (a show with Flash)       platform::FlashPlayerProcess
//   input filter, second monitor            SaverSession, TSSWindow
//   media player, music                     media::SaverMedia, PanelDisplay
//   first item's load begins (worker)       SlideShow::start (built from a ShowSetup)
//   window made and mapped                  TSSWindow
//   first item shown, timer                 the load's end, from the event loop
// A desktop start maps the window before the media player instead: it shows
// the captured desktop at once and has nothing to load first.
// Configuration: the first two rows, the settings, then the panel
// (startConfiguration). Preview: the preview bitmap only (startPreview).
//
// Where each part joins the run: services from outside (URL opener, and the
// media player and wallpaper setter beside it) come in through Services; the
// Flash control starts in startSaver() before the input filter, the music
// after it and before startShow(); the show hands video items to
// startVideo(), and the player's reports come back through mediaNotify(),
// which tells the show when a video has ended; F2 reaches
// setCurrentImageAsWallpaper(), which has
// the ShowSetup's files (extract(item, TempFileKind::Wallpaper)) and the
// show's current picture; the panel's widgets go into
// window().configurationPanel() in startConfiguration().
//
// A payload that cannot be read shows the read-failure message and ends the
// run (exit status 1); so does a host window that does not exist. Later ends
// (signals, the host window going away, the window being closed) leave the
// event loop with exitCode().
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <QMessageBox>

#include "app/CommandLine.h"
#include "app/DeactivateScrSaver.h"
#include "app/PanelDisplay.h"
#include "app/SaverMode.h"
#include "app/TSSWindow.h"
#include "core/Bitmap32.h"
#include "core/Random.h"
#include "media/SaverMedia.h"
#include "media/SaverFlash.h"
#include "payload/PayloadReader.h"
#include "platform/CursorCounter.h"
#include "platform/FlashPlayerProcess.h"
#include "platform/QtMainThreadInvoker.h"
#include "platform/QtShowTimer.h"
#include "platform/X11HostWindow.h"
#include "settings/SettingsRead.h"
#include "settings/SettingsStore.h"
#include "show/PictureLoader.h"
#include "show/ShowBackground.h"
#include "show/ShowSetup.h"
#include "show/ShowTransitions.h"
#include "show/SlideShow.h"
#include "wallpaper/Wallpaper.h"

namespace lantern::app {

class CfgBox;
class PanelDisplay;
class ShowFlash;

enum class EndReason {
  Closed,       // the show or the panel ended as the user asked
  Signal,       // SIGTERM or SIGINT
  HostGone,     // the window we live in was destroyed
  StartFailed,  // the payload or the host window could not be had
  Destroyed,    // the session went away without an end being asked for
};

class SaverSession {
 public:
  // What the run is handed from outside: the services of the show.
  struct Services {
    platform::CursorCounter& cursor;
    std::string exePath;  // the saver file: our own executable
    // Opens the exit address; platform::openAddress when null.
    std::function<void(const std::string&)> openAddress;
    // Tells the desktop about a new wallpaper (F2); the running desktop's
    // own setter (platform::DesktopWallpaperSetter) when null.
    WallpaperSetter* wallpaperSetter = nullptr;
    // Plays the music and the video items; the saver's own player
    // (platform::SaverMediaPlayer) when null.
    media::MediaPlayer* mediaPlayer = nullptr;
  };

  SaverSession(LaunchDecision launch, Services services);
  ~SaverSession();
  SaverSession(const SaverSession&) = delete;
  SaverSession& operator=(const SaverSession&) = delete;

  [[nodiscard]] SaverMode mode() const { return mode_; }
  // Runs the mode's start-up. When it ends the run (a payload that cannot be
  // read, a host window that does not exist) endRequested() is true and the
  // event loop must not be entered.
  void start();

  // FormClose (once), then the event loop is asked to end.
  void requestEnd(EndReason reason, int exitCode);
  [[nodiscard]] bool endRequested() const { return endRequested_; }
  [[nodiscard]] int exitCode() const { return exitCode_; }

  // What tests look at.
  [[nodiscard]] TSSWindow& window() { return *window_; }
  [[nodiscard]] const payload::Payload* payload() const { return payload_ ? &*payload_ : nullptr; }
  [[nodiscard]] const settings::SettingsReadOutcome* settings() const {
    return settings_ ? &*settings_ : nullptr;
  }
  [[nodiscard]] const SlideShow* show() const { return show_.get(); }
  [[nodiscard]] const std::string& exitLink() const { return exitLink_; }
  [[nodiscard]] CfgBox* configurationPanel() const { return panel_; }
  [[nodiscard]] const media::SaverMedia* media() const { return media_.get(); }

 private:
  void startSaver();
  void startPreview();
  void startConfiguration();

  // The staged reads of each mode; false when the run has been ended.
  [[nodiscard]] bool readSaver(Size size);
  [[nodiscard]] bool readConfiguration();
  template <class Stages>
  [[nodiscard]] bool readData(Stages stages);
  void applySettings(const payload::Payload& read, payload::ReadMode mode);
  // A message for the user: `line` on stderr and in the trace, and `text`
  // in a message box unless a screen saver host started the run.
  void tellUser(QMessageBox::Icon icon, const QString& title, std::string_view text,
                const std::string& line);
  void showReadFailure(std::string_view reason);
  void reportDamagedSettings();
  void failStart(const std::string& message);

  [[nodiscard]] bool startFlash();
  void startMedia();
  [[nodiscard]] bool startVideo(const std::string& file, int sizeMode);
  void mediaNotify();
  void stopMedia();
  void startShow();
  // The background painted, its picture decoded on the worker while the
  // window is made and mapped; throws as the read fails.
  void paintBackground(const payload::PayloadFiles& files, Size size);
  // The worker that loads pictures, and the invoker that reaches back; false
  // without an application object.
  [[nodiscard]] bool startLoadWorker();
  // The primary window made and mapped (or embedded); false when the run
  // has been ended.
  bool showWindow(Size size);
  void hostResized(Size size);
  void installInputFilter();
  [[nodiscard]] InputContext inputContext() const;
  void finishScreenSaver(bool finish);
  void setCurrentImageAsWallpaper();
  // The windows off the screen at once, the input filter gone with them.
  void leaveScreen();
  void formClose(EndReason reason);

  LaunchDecision launch_;
  SaverMode mode_;
  Services services_;
  std::unique_ptr<TSSWindow> window_;
  std::unique_ptr<platform::X11HostWindow> host_;

  std::unique_ptr<settings::SettingsStore> store_;
  std::optional<payload::Payload> payload_;
  std::optional<settings::SettingsReadOutcome> settings_;  // Saver and Configuration
  std::string exitLink_;  // opened when the show ends as the user asked

  // The show (Saver mode).
  Random random_;
  PictureLoader loader_;
  std::optional<ShowBackground> background_;
  std::optional<ShowSetup> setup_;
  std::uint32_t windowColour_ = 0;  // 0x00BBGGRR
  Bitmap32 desktop_;                // taken before our window covers the screen
  Surface* second_ = nullptr;       // the second monitor's surface
  std::unique_ptr<platform::QtShowTimer> timer_;
  std::unique_ptr<platform::QtMainThreadInvoker> invoker_;
  std::unique_ptr<ShowTransitions> transitions_;
  // Flash items: the helper process, the panel it draws in, the show's seam.
  std::unique_ptr<platform::FlashPlayerProcess> flashControl_;
  std::unique_ptr<media::SaverFlash> flash_;
  std::unique_ptr<ShowFlash> showFlash_;
  std::unique_ptr<platform::QtShowTimer> flashTimer_;
  std::unique_ptr<LoadRunner> loadRunner_;  // outlives the show, which cancels its load
  std::unique_ptr<SlideShow> show_;
  // The music and video items. The player goes before the windows it draws
  // into and the event loop do.
  std::unique_ptr<media::MediaPlayer> ownPlayer_;  // when none was handed in
  media::MediaPlayer* player_ = nullptr;
  std::unique_ptr<PanelDisplay> panelDisplay_;
  std::unique_ptr<media::SaverMedia> media_;
  std::unique_ptr<DeactivateScrSaver> inputFilter_;
  std::unique_ptr<WallpaperSetter> desktopSetter_;  // when no setter was handed in
  std::optional<WallpaperCommand> wallpaper_;       // made by the first F2

  CfgBox* panel_ = nullptr;  // Configuration mode; a child of the window's panel area

  bool windowShown_ = false;
  bool frameworkActive_ = false;  // the cursor and window set-up of the mode is in place
  bool readFailed_ = false;
  bool closed_ = false;
  bool endRequested_ = false;
  int exitCode_ = 0;
};

}  // namespace lantern::app
