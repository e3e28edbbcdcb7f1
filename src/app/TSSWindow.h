#pragma once
// The main window and the set-up of each mode.
//
//   Saver:         full screen on the primary monitor (or inside a host's
//                  window), borderless, on top, cursor hidden; a second
//                  window covers the second monitor; the show draws on the
//                  windows' Surfaces.
//   Preview:       152 x 112, a child of the host's window when one is
//                  given, showing the payload's preview bitmap stretched.
//   Configuration: a dialog window around the panel area CfgBox (505 x 381).
//
// formCreate() runs the mode; when it ends the program (a payload that cannot
// be read, a host window that does not exist) endRequested() is true and the
// event loop must not be entered. Later ends (signals, the host window going
// away, the window being closed) leave the event loop with exitCode().
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QWidget>

#include "app/CommandLine.h"
#include "app/InputFilter.h"
#include "app/SaverShow.h"
#include "core/Random.h"
#include "payload/PayloadReader.h"
#include "platform/CursorCounter.h"
#include "platform/X11HostWindow.h"
#include "settings/SettingsRead.h"
#include "settings/SettingsStore.h"

class QWindow;

namespace lantern::app {

class PictureView;
class SurfaceView;

enum class EndReason {
  Closed,       // the show or the panel ended as the user asked
  Signal,       // SIGTERM or SIGINT
  HostGone,     // the window we live in was destroyed
  StartFailed,  // the payload or the host window could not be had
  Destroyed,    // the window object went away without an end being asked for
};

class TSSWindow final : public QWidget {
 public:
  struct Services {
    platform::CursorCounter& cursor;
    std::string exePath;                  // the saver file: our own executable
    std::unique_ptr<SaverShow> show;      // Saver mode; makeSaverShow() when null
    // Opens the exit address; platform::openAddress when null.
    std::function<void(const std::string&)> openAddress;
  };

  TSSWindow(LaunchDecision launch, Services services);
  ~TSSWindow() override;

  [[nodiscard]] SaverMode mode() const { return mode_; }
  void formCreate();

  // FormClose (once), then the event loop is asked to end.
  void requestEnd(EndReason reason, int exitCode);
  [[nodiscard]] bool endRequested() const { return endRequested_; }
  [[nodiscard]] int exitCode() const { return exitCode_; }

  // What tests and the show look at.
  [[nodiscard]] SurfaceView* primaryView() const { return image32_; }
  [[nodiscard]] SurfaceView* secondMonitorForm() const { return secondMonitorForm_.get(); }
  [[nodiscard]] PictureView* previewView() const { return prImage_; }
  [[nodiscard]] QWidget* configurationPanel() const { return cfgBox_; }
  [[nodiscard]] const payload::Payload* payload() const { return payload_ ? &*payload_ : nullptr; }
  [[nodiscard]] Point startCursorPos() const { return startCursorPos_; }
  [[nodiscard]] const std::string& exitLink() const { return exitLink_; }
  [[nodiscard]] const settings::SettingsReadOutcome* settings() const {
    return settings_ ? &*settings_ : nullptr;
  }

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void setUpSaver();
  void setUpPreview();
  void setUpConfiguration();
  [[nodiscard]] bool readData(payload::ReadMode mode, payload::ReadSteps steps);
  void showReadFailure();
  void reportDamagedSettings();
  void failStart(const std::string& message);
  [[nodiscard]] bool embedInto(platform::X11WindowId id, Size size);
  void createSecondMonitorForm();
  void hostResized(Size size);
  void formClose(EndReason reason);
  void installInputFilter();
  [[nodiscard]] InputContext inputContext() const;
  void finishScreenSaver(bool finish);

  LaunchDecision launch_;
  SaverMode mode_;
  platform::CursorCounter& cursor_;
  std::string exePath_;
  std::function<void(const std::string&)> openAddress_;
  std::unique_ptr<SaverShow> show_;
  std::optional<payload::Payload> payload_;
  std::unique_ptr<settings::SettingsStore> store_;
  std::optional<settings::SettingsReadOutcome> settings_;  // Saver and Configuration
  Random random_;
  std::unique_ptr<SaverContext> context_;
  std::unique_ptr<DeactivateScrSaver> inputFilter_;
  std::string exitLink_;  // opened when the show ends as the user asked

  PictureView* prImage_ = nullptr;
  SurfaceView* image32_ = nullptr;
  QWidget* cfgBox_ = nullptr;
  QWidget* panelDisplay_ = nullptr;
  std::unique_ptr<SurfaceView> secondMonitorForm_;

  std::unique_ptr<platform::X11HostWindow> host_;
  QWindow* foreignHost_ = nullptr;  // our window's parent when we live inside a host's window

  Point startCursorPos_;
  bool frameworkActive_ = false;  // the cursor and window set-up of the mode is in place
  bool readFailed_ = false;
  bool closed_ = false;
  bool endRequested_ = false;
  int exitCode_ = 0;
};

}  // namespace lantern::app
