#pragma once
// The Flash control on Linux: the lanternslide-flashplayer helper process
// (Ruffle in a web engine), whose window goes into the movie panel.
//
// The web engine lives in its own process so that the saver without Flash
// never loads it, and a crash of the engine only ends the movie: isPlaying()
// turns false and the show moves on, as after a movie's own end. The helper
// runs in a process group of its own and is ended with it; it also quits
// when our end of its input closes, and dies with us.
#include <QByteArray>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <memory>
#include <optional>
#include <string>

#include "media/FlashControl.h"

namespace lantern::platform {

// The helper program: the one $LANTERNSLIDE_FLASHPLAYER names when it is
// set; else beside `exeDir` (an installed or a build tree's bin/), where this
// build put it, or where it is installed. Empty when none is an executable
// file.
[[nodiscard]] std::string findFlashPlayer(const std::string& exeDir);

class FlashPlayerProcess final : public media::FlashControl {
 public:
  // The helper's first line comes before its web engine starts: at once, but
  // a very busy machine may take seconds to load its libraries.
  static constexpr int kFirstLineWaitMs = 20000;

  // program: the helper's path (empty: none was found; start() then fails).
  // start() waits up to firstLineWaitMs for the helper to say it can play.
  explicit FlashPlayerProcess(std::string program, int firstLineWaitMs = kFirstLineWaitMs);
  ~FlashPlayerProcess() override;

  // Starts the helper and waits for its first line: "started", or why it
  // cannot play (its player files are missing); anything else, an early end
  // or silence throw FlashError. The wait runs the event loop: an end() from
  // there (the show ends) cancels it, and start() then throws too.
  void start() override;
  void setMovie(const std::string& path, media::NativeWindow window, Size size, media::MouseInput mouse) override;
  void play() override;
  void stop() override;
  [[nodiscard]] bool isPlaying() const override { return playing_ && running(); }
  [[nodiscard]] bool frameDrawn() const override { return firstFrameMs_.has_value(); }
  void close() override;
  // Ends the helper and everything it started (also done when destroyed).
  void end();

  // Milliseconds from the last setMovie() to the movie's first drawn frame;
  // nothing until it has been drawn.
  [[nodiscard]] std::optional<qint64> firstFrameMs() const { return firstFrameMs_; }
  [[nodiscard]] qint64 processId() const { return process_ ? process_->processId() : 0; }

 private:
  [[nodiscard]] bool running() const;
  [[nodiscard]] QByteArray firstLine();
  void send(const QByteArray& line);
  void readEvents();
  void event(const QByteArray& line);

  std::string program_;
  int firstLineWaitMs_;
  QEventLoop* startWait_ = nullptr;  // set while start() waits for the first line
  std::unique_ptr<QProcess> process_;
  QByteArray pending_;
  media::NativeWindow embeddedIn_ = 0;
  int movie_ = 0;  // load commands sent to this helper: the number of the movie shown
  bool playing_ = false;
  QElapsedTimer sinceLoad_;
  std::optional<qint64> firstFrameMs_;
};

}  // namespace lantern::platform
