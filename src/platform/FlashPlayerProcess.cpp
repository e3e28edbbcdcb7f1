#include "platform/FlashPlayerProcess.h"

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <QFileInfo>
#include <QTimer>
#include <cstdlib>

#include "core/Trace.h"
#include "platform/FlashPlayerEvent.h"

namespace lantern::platform {
namespace {

constexpr int kStartWaitMs = 5000;
constexpr int kQuitWaitMs = 2000;

bool isExecutable(const std::string& path) {
  const QFileInfo f(QString::fromStdString(path));
  return f.isFile() && f.isExecutable();
}

}  // namespace

std::string findFlashPlayer(const std::string& exeDir) {
  // A player chosen by the user (tests use it to take the player away).
  if (const char* chosen = std::getenv("LANTERNSLIDE_FLASHPLAYER"))
    return isExecutable(chosen) ? std::string(chosen) : std::string();
  const std::string name = "lanternslide-flashplayer";
  for (const std::string& candidate :
       {exeDir + "/" + name, exeDir + "/../libexec/lanternslide/" + name, std::string(LS_FLASHPLAYER_BUILT),
        std::string(LS_FLASHPLAYER_INSTALLED)})
    if (isExecutable(candidate)) return candidate;
  return {};
}

FlashPlayerProcess::FlashPlayerProcess(std::string program, int firstLineWaitMs)
    : program_(std::move(program)), firstLineWaitMs_(firstLineWaitMs) {}

FlashPlayerProcess::~FlashPlayerProcess() { end(); }

bool FlashPlayerProcess::running() const {
  return process_ && process_->state() == QProcess::Running;
}

void FlashPlayerProcess::start() {
  if (running()) return;
  end();  // a helper that went away is started afresh
  if (program_.empty()) throw media::FlashError("no Flash player module is installed");
  process_ = std::make_unique<QProcess>();
  process_->setProgram(QString::fromStdString(program_));
  process_->setProcessChannelMode(QProcess::SeparateChannels);
  process_->setStandardErrorFile(QProcess::nullDevice());
  process_->setChildProcessModifier([] {
    // Its own group (the web engine's processes are ended with it), and an
    // end when we die without ending it.
    ::setpgid(0, 0);
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
  });
  process_->start(QIODevice::ReadWrite);
  if (!process_->waitForStarted(kStartWaitMs)) {
    process_.reset();
    throw media::FlashError("the Flash player module cannot start");
  }
  const QByteArray first = firstLine();
  if (!process_) throw media::FlashError("the Flash player module was ended while it started");
  if (first != "started") {
    end();
    throw media::FlashError("the Flash player module cannot play" +
                            (first.isEmpty() ? std::string() : ": " + first.toStdString()));
  }
  QObject::connect(process_.get(), &QProcess::readyReadStandardOutput, [this] { readEvents(); });
  QObject::connect(process_.get(), &QProcess::finished, [this] {
    if (playing_) Trace("Flash player ended while a movie played");
    playing_ = false;
  });
  embeddedIn_ = 0;
  movie_ = 0;
  pending_.clear();
  if (process_->bytesAvailable() > 0) readEvents();
}

// The helper's first line, empty when it ends or says nothing in time. The
// event loop runs meanwhile: the saver still answers its input, and an end()
// from there ends the wait (process_ is then gone).
QByteArray FlashPlayerProcess::firstLine() {
  QProcess& p = *process_;
  if (!p.canReadLine()) {
    QEventLoop wait;
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, &wait, &QEventLoop::quit);
    QObject::connect(&p, &QProcess::readyReadStandardOutput, &wait, [&] {
      if (p.canReadLine()) wait.quit();
    });
    QObject::connect(&p, &QProcess::finished, &wait, &QEventLoop::quit);
    timeout.start(firstLineWaitMs_);
    startWait_ = &wait;
    wait.exec();
    startWait_ = nullptr;
    if (!process_) return {};
  }
  return p.canReadLine() ? p.readLine().trimmed() : QByteArray();
}

void FlashPlayerProcess::setMovie(const std::string& path, media::NativeWindow window, Size size,
                                  media::MouseInput mouse) {
  if (!running()) throw media::FlashError("the Flash player module is not running");
  if (path.find('\n') != std::string::npos) throw media::FlashError("movie path with a line break");
  if (window != embeddedIn_) {
    send("embed " + QByteArray::number(qulonglong(window)));
    embeddedIn_ = window;
  }
  send("size " + QByteArray::number(size.width) + " " + QByteArray::number(size.height));
  ++movie_;
  send(QByteArray("load ") + (mouse == media::MouseInput::Ignored ? "nomouse " : "") + QByteArray::fromStdString(path));
  playing_ = true;
  firstFrameMs_.reset();
  sinceLoad_.start();
}

void FlashPlayerProcess::play() { send("play"); }

void FlashPlayerProcess::stop() {
  send("stop");
  playing_ = false;
}

void FlashPlayerProcess::close() {
  send("close");
  playing_ = false;
}

void FlashPlayerProcess::send(const QByteArray& line) {
  if (running()) process_->write(line + "\n");
}

void FlashPlayerProcess::readEvents() {
  pending_ += process_->readAllStandardOutput();
  for (qsizetype eol; (eol = pending_.indexOf('\n')) >= 0;) {
    const QByteArray line = pending_.left(eol);
    pending_.remove(0, eol + 1);
    event(line);
  }
  if (pending_.size() > 65536) pending_.clear();
}

void FlashPlayerProcess::event(const QByteArray& line) {
  using Kind = FlashPlayerEvent::Kind;
  const FlashPlayerEvent e = parseFlashPlayerEvent(std::string_view(line.constData(), std::size_t(line.size())));
  if (e.kind == Kind::Error) Trace("Flash player: " + line.toStdString());
  // A line about an earlier movie may arrive after the next one's load: it
  // says nothing about the movie on the screen.
  if (movie_ == 0 || e.movie != movie_) return;
  if (e.kind == Kind::Stopped) {
    if (playing_) Trace("Flash movie stopped");
    playing_ = false;
  } else if (e.kind == Kind::Error) {
    playing_ = false;  // a movie that cannot be loaded or played ends like a failed item
  } else if (e.kind == Kind::Frame && sinceLoad_.isValid() && !firstFrameMs_) {
    firstFrameMs_ = sinceLoad_.elapsed();
    Trace("Flash first frame after " + std::to_string(*firstFrameMs_) + " ms");
  }
}

void FlashPlayerProcess::end() {
  if (startWait_) startWait_->quit();
  if (!process_) return;
  QProcess& p = *process_;
  p.disconnect();
  const qint64 pid = p.processId();
  if (p.state() != QProcess::NotRunning) {
    p.write("quit\n");
    p.closeWriteChannel();
    if (!p.waitForFinished(kQuitWaitMs)) p.kill();
  }
  // Whatever the engine started in the helper's group goes too.
  if (pid > 0) ::kill(-pid_t(pid), SIGKILL);
  p.waitForFinished(kQuitWaitMs);
  process_.reset();
  playing_ = false;
}

}  // namespace lantern::platform
