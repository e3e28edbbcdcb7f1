/*
 * Runs the movie player for the saver. Commands arrive on standard input, one per line, and
 * reports leave on standard output. The page, the player files and the movie are served from
 * memory through a custom URL scheme. Scripts are queued until the page reports "ready", and end
 * of input quits the application.
 */
#include "PlayerWindow.h"

#include <unistd.h>

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineView>
#include <QWindow>
#include <cstdio>

namespace lantern::flashplayer {
namespace {

// Movies larger than this are refused (a screen saver's movie is small).
constexpr qint64 kMaxMovieBytes = 512ll << 20;

// Flushed per line so that the reading process gets each report at once.
void say(const QByteArray& line) {
  std::fwrite(line.constData(), 1, std::size_t(line.size()), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

QString jsString(const QString& s) {
  QString out = "\"";
  for (QChar c : s) {
    if (c == '"' || c == '\\') out += '\\';
    if (c.unicode() < 0x20) {
      out += QString("\\u%1").arg(c.unicode(), 4, 16, QChar('0'));
      continue;
    }
    out += c;
  }
  return out + "\"";
}

// The page's console carries its reports ("ls:...") to standard output.
class PlayerPage final : public QWebEnginePage {
 public:
  PlayerPage(QWebEngineProfile* profile, std::function<void()> onReady)
      : QWebEnginePage(profile), onReady_(std::move(onReady)) {}

 protected:
  void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int,
                                const QString&) override {
    // The prefix is stripped; "ready" runs the callback before the line is echoed.
    if (!message.startsWith("ls:")) return;
    const QByteArray line = message.mid(3).toUtf8();
    if (line == "ready") onReady_();
    say(line);
  }

 private:
  std::function<void()> onReady_;
};

QByteArray mimeOf(const QString& path) {
  if (path.endsWith(".html")) return "text/html";
  if (path.endsWith(".js")) return "text/javascript";
  if (path.endsWith(".wasm")) return "application/wasm";
  if (path.endsWith(".swf")) return "application/x-shockwave-flash";
  return "application/octet-stream";
}

}  // namespace

MemorySchemeHandler::MemorySchemeHandler(QString ruffleDir, QObject* parent)
    : QWebEngineUrlSchemeHandler(parent), ruffleDir_(std::move(ruffleDir)) {
  QFile page(":/flashplayer/player.html");
  if (page.open(QIODevice::ReadOnly)) files_.insert("/player.html", page.readAll());
}

void MemorySchemeHandler::setMovie(QString path, QByteArray bytes) {
  moviePath_ = std::move(path);
  movie_ = std::move(bytes);
}

const QByteArray* MemorySchemeHandler::file(const QString& path) {
  if (path == moviePath_) return &movie_;
  if (auto it = files_.find(path); it != files_.end()) return &*it;
  // Player files: plain names inside its folder only.
  static const QString prefix = "/ruffle/";
  if (!path.startsWith(prefix)) return nullptr;
  const QString name = path.mid(prefix.size());
  // Rejecting any '/' and a leading dot keeps names such as "../x" or "a/b" inside ruffleDir_.
  if (name.isEmpty() || name.contains('/') || name.startsWith('.')) return nullptr;
  QFile f(ruffleDir_ + "/" + name);
  if (!f.open(QIODevice::ReadOnly)) return nullptr;
  // Read once, then served from files_.
  return &*files_.insert(path, f.readAll());
}

void MemorySchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
  const QUrl url = job->requestUrl();
  // Any host but "app", or a path with no file, fails the job as not found.
  const QByteArray* bytes = url.host() == "app" ? file(url.path()) : nullptr;
  if (!bytes) {
    job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    return;
  }
  // The buffer is a child of the job, so it goes with the job.
  auto* buffer = new QBuffer(job);
  buffer->setData(*bytes);
  buffer->open(QIODevice::ReadOnly);
  job->reply(mimeOf(url.path()), buffer);
}

PlayerWindow::PlayerWindow(QString ruffleDir) : input_(STDIN_FILENO, QSocketNotifier::Read) {
  auto* profile = new QWebEngineProfile(this);  // off the record: nothing on disk
  profile->setHttpAcceptLanguage("en-US");
  handler_ = new MemorySchemeHandler(std::move(ruffleDir), profile);
  profile->installUrlSchemeHandler(kScheme, handler_);

  view_ = std::make_unique<QWebEngineView>();
  // Runs the scripts asked for before the page was ready, in order.
  auto* page = new PlayerPage(profile, [this] {
    pageReady_ = true;
    for (const QString& js : queued_) view_->page()->runJavaScript(js);
    queued_.clear();
  });
  page->setBackgroundColor(Qt::black);
  page->settings()->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
  page->settings()->setAttribute(QWebEngineSettings::ShowScrollBars, false);
  view_->setPage(page);
  view_->setContextMenuPolicy(Qt::NoContextMenu);
  // Frameless and never focused, so showing it takes no focus from other windows.
  view_->setWindowFlags(Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
  view_->setAttribute(Qt::WA_ShowWithoutActivating);
  view_->setFocusPolicy(Qt::NoFocus);
  view_->resize(320, 240);
  view_->load(QUrl("lsflash://app/player.html"));

  connect(&input_, &QSocketNotifier::activated, this, [this] { readCommands(); });
}

PlayerWindow::~PlayerWindow() {
  // The page goes before its profile.
  if (view_) delete view_->page();
}

void PlayerWindow::readCommands() {
  char buf[4096];
  const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
  if (n <= 0) {  // the saver has gone: so do we
    // Disabled so that the closed input does not keep firing.
    input_.setEnabled(false);
    QApplication::quit();
    return;
  }
  pending_.append(buf, qsizetype(n));
  // A partial line waits in pending_: with "play\nsto" buffered, play runs and "sto" waits for the
  // next read.
  for (qsizetype eol; (eol = pending_.indexOf('\n')) >= 0;) {
    const QByteArray line = pending_.left(eol);
    pending_.remove(0, eol + 1);
    command(line);
  }
  if (pending_.size() > 65536) pending_.clear();  // no command is that long
}

void PlayerWindow::runScript(const QString& js) {
  if (pageReady_)
    view_->page()->runJavaScript(js);
  else
    queued_.push_back(js);
}

void PlayerWindow::embed(unsigned long xid) {
  // The native-window attribute and winId() give the view a window handle, which is then
  // reparented into the foreign window xid.
  view_->setAttribute(Qt::WA_NativeWindow);
  view_->winId();
  host_ = QWindow::fromWinId(WId(xid));
  view_->windowHandle()->setParent(host_);
  view_->move(0, 0);
}

void PlayerWindow::command(const QByteArray& line) {
  const QList<QByteArray> words = line.split(' ');
  const QByteArray& verb = words.value(0);
  if (verb == "embed" && words.size() == 2) {
    bool ok = false;
    // Base 0 takes decimal or 0x hex; zero or an unparsable id is ignored.
    const unsigned long xid = words[1].toULong(&ok, 0);
    if (ok && xid) embed(xid);
  } else if (verb == "size" && words.size() == 3) {
    const int w = words[1].toInt(), h = words[2].toInt();
    // Both sides must be 1..16384; other sizes are ignored.
    if (w > 0 && h > 0 && w <= 16384 && h <= 16384) view_->setGeometry(0, 0, w, h);
  } else if (verb == "load" && words.size() >= 2) {
    const bool mouse = words[1] != "nomouse";
    // The path is the rest of the line after "load " or "load nomouse ", spaces included: "load
    // nomouse /a b.swf" gives "/a b.swf".
    const QString path = QString::fromUtf8(line.mid(line.indexOf(' ', mouse ? 0 : 5) + 1));
    const int id = ++movieCount_;  // every load has its number, as the saver counts them
    QFile f(path);
    // A failed load still uses its number: the page is asked to close and the error is reported
    // under that number.
    if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxMovieBytes) {
      runScript("lsClose()");
      say(QByteArray::number(id) + " error cannot read the movie");
      return;
    }
    // Each load gets its own URL, e.g. /movie/3.swf, replacing the one movie the handler holds.
    const QString moviePath = QString("/movie/%1.swf").arg(id);
    handler_->setMovie(moviePath, f.readAll());
    runScript(QString("lsLoad(%1, %2, %3)")
                  .arg(QString::number(id), jsString("lsflash://app" + moviePath), mouse ? "true" : "false"));
    // Without mouse input the pointer's events pass through to the saver.
    view_->winId();
    // The winId() call above makes sure windowHandle() exists before the flag is set.
    if (QWindow* w = view_->windowHandle()) w->setFlag(Qt::WindowTransparentForInput, !mouse);
    view_->show();
  } else if (verb == "play") {
    runScript("lsPlay()");
  } else if (verb == "stop") {
    runScript("lsStop()");
  } else if (verb == "close") {
    runScript("lsClose()");
    // Drops the movie's path and bytes.
    handler_->setMovie({}, {});
    view_->hide();
  } else if (verb == "quit") {
    QApplication::quit();
  }
}

}  // namespace lantern::flashplayer
