// The media player's start-up: a clip's load (open), and the time from the
// start of the load to its first frame on the screen. Needs an X display
// (run under Xvfb: tests/platform/with_xvfb.sh build/bench/media_bench);
// skipped without one.
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "MediaFixtures.h"
#include "platform/SaverMediaPlayer.h"

namespace {

namespace fs = std::filesystem;
using namespace lantern;

QWindow* g_window = nullptr;
std::string g_clip;

bool greenAtCentre() {
  const QImage shot = QGuiApplication::primaryScreen()->grabWindow(g_window->winId(), 150, 110, 20, 20).toImage();
  if (shot.isNull()) return false;
  const QRgb c = shot.pixel(10, 10);
  return qGreen(c) > 200 && qRed(c) < 80 && qBlue(c) < 80;
}

void BM_ClipOpen(benchmark::State& state) {
  if (!g_window) return state.SkipWithError("no X display");
  platform::SaverMediaPlayer player(platform::MpvPlayer::Options{{"ao", "null"}});
  player.setDisplayWindow(media::NativeWindow(g_window->winId()));
  player.setFileName(g_clip);
  for (auto _ : state) {
    player.open();
    player.close();
  }
}
BENCHMARK(BM_ClipOpen)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

// From the start of the load to the first frame drawn, a fresh player each
// time (as for the first video item of a show).
void BM_FirstVideoFrame(benchmark::State& state) {
  if (!g_window) return state.SkipWithError("no X display");
  for (auto _ : state) {
    g_window->hide();
    g_window->show();
    QElapsedTimer clock;
    clock.start();
    platform::SaverMediaPlayer player(platform::MpvPlayer::Options{{"ao", "null"}});
    player.setDisplayWindow(media::NativeWindow(g_window->winId()));
    player.setFileName(g_clip);
    player.open();
    player.play();
    while (!greenAtCentre() && clock.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    player.close();
  }
}
BENCHMARK(BM_FirstVideoFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
  const bool display = std::getenv("DISPLAY") != nullptr;
  if (!display) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const fs::path dir = fs::temp_directory_path() / ("ls-media-bench-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  g_clip = (dir / "clip.avi").string();
  if (display && lantern::testing::makeClip(g_clip, "mpeg4", "mp2", 5.0, "0x00ff00", 440, "320x240")) {
    g_window = new QWindow;
    g_window->setGeometry(0, 0, 320, 240);
    g_window->show();
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  delete g_window;
  fs::remove_all(dir);
  return 0;
}
