#pragma once
// The helper's one window: a web view with the player page, driven by the
// commands that arrive on standard input (see main.cpp).
#include <QByteArray>
#include <QHash>
#include <QSocketNotifier>
#include <QString>
#include <QWebEngineUrlSchemeHandler>
#include <memory>

class QWebEngineView;
class QWindow;

namespace lantern::flashplayer {

inline constexpr char kScheme[] = "lsflash";

// Answers lsflash://app/... from memory: the page, the player's files (read
// once from its folder) and the movie of the moment.
class MemorySchemeHandler final : public QWebEngineUrlSchemeHandler {
 public:
  explicit MemorySchemeHandler(QString ruffleDir, QObject* parent);
  void requestStarted(QWebEngineUrlRequestJob* job) override;
  void setMovie(QString path, QByteArray bytes);

 private:
  const QByteArray* file(const QString& path);
  QString ruffleDir_;
  QHash<QString, QByteArray> files_;
  QString moviePath_;
  QByteArray movie_;
};

class PlayerWindow final : public QObject {
 public:
  explicit PlayerWindow(QString ruffleDir);
  ~PlayerWindow() override;

 private:
  void readCommands();
  void command(const QByteArray& line);
  void runScript(const QString& js);
  void embed(unsigned long xid);

  std::unique_ptr<QWebEngineView> view_;
  MemorySchemeHandler* handler_ = nullptr;
  QSocketNotifier input_;
  QByteArray pending_;
  QWindow* host_ = nullptr;
  int movieCount_ = 0;
  bool pageReady_ = false;
  QList<QString> queued_;  // scripts waiting for the page
};

}  // namespace lantern::flashplayer
