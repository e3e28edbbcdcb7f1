// A small X11 client for the real-window tests.
//
//   x11_probe host W H RRGGBB [X Y]
//                               opens a W x H window filled with the colour
//                               at (X, Y) (default 0 0), prints its window id
//                               (decimal) and a newline, and stays until it
//                               is killed
//   x11_probe pixels X Y ...    prints the colour of each root-window pixel
//                               as RRGGBB, one per line
//   x11_probe screens           prints each screen's geometry as X Y W H
//   x11_probe watch X Y MS      reads one root-window pixel over and over
//                               for MS milliseconds and prints each change
//                               as "milliseconds RRGGBB"
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <QColor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QRasterWindow>
#include <QScreen>

namespace {

class FilledWindow final : public QRasterWindow {
 public:
  explicit FilledWindow(QColor colour) : colour_(colour) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(QRect(QPoint(0, 0), size()), colour_);
  }

 private:
  QColor colour_;
};

int host(int argc, char** argv) {
  if (argc < 5) return 2;
  FilledWindow w(QColor(QString("#") + argv[4]));
  w.setFlags(Qt::Window | Qt::FramelessWindowHint);
  const int x = argc >= 7 ? std::atoi(argv[5]) : 0, y = argc >= 7 ? std::atoi(argv[6]) : 0;
  w.setGeometry(x, y, std::atoi(argv[2]), std::atoi(argv[3]));
  w.show();
  std::printf("%llu\n", static_cast<unsigned long long>(w.winId()));
  std::fflush(stdout);
  return QGuiApplication::exec();
}

int pixels(int argc, char** argv) {
  QScreen* screen = QGuiApplication::primaryScreen();
  // The whole root window, every screen included.
  const QImage shot = screen->grabWindow(0, 0, 0, screen->virtualSize().width(),
                                         screen->virtualSize().height()).toImage();
  for (int i = 2; i + 1 < argc; i += 2) {
    const int x = std::atoi(argv[i]), y = std::atoi(argv[i + 1]);
    if (!shot.valid(x, y)) {
      std::printf("outside\n");
      continue;
    }
    std::printf("%06X\n", shot.pixel(x, y) & 0xFFFFFFu);
  }
  return 0;
}

int watch(int argc, char** argv) {
  if (argc < 5) return 2;
  QScreen* screen = QGuiApplication::primaryScreen();
  const int x = std::atoi(argv[2]), y = std::atoi(argv[3]);
  const qint64 limit = std::atoll(argv[4]);
  QElapsedTimer clock;
  clock.start();
  QRgb last = 0xFFFFFFFFu;
  while (clock.elapsed() < limit) {
    const QImage shot = screen->grabWindow(0, x, y, 1, 1).toImage();
    if (shot.isNull()) continue;
    const QRgb now = shot.pixel(0, 0) & 0xFFFFFFu;
    if (now == last) continue;
    last = now;
    std::printf("%.1f %06X\n", double(clock.nsecsElapsed()) / 1e6, now);
    std::fflush(stdout);
  }
  return 0;
}

int screens() {
  for (QScreen* s : QGuiApplication::screens()) {
    const QRect g = s->geometry();
    std::printf("%d %d %d %d\n", g.x(), g.y(), g.width(), g.height());
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc >= 2 && std::strcmp(argv[1], "host") == 0) return host(argc, argv);
  if (argc >= 2 && std::strcmp(argv[1], "pixels") == 0) return pixels(argc, argv);
  if (argc >= 2 && std::strcmp(argv[1], "screens") == 0) return screens();
  if (argc >= 2 && std::strcmp(argv[1], "watch") == 0) return watch(argc, argv);
  std::fprintf(stderr, "usage: x11_probe host W H RRGGBB [X Y] | pixels X Y ... | screens | watch X Y MS\n");
  return 2;
}
