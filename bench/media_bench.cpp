// The media player's start-up: a clip's load (open), and the time from the
// start of the load to its first frame handed to the video output (drawn in
// memory: no display needed).
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "MediaFixtures.h"
#include "platform/SaverMediaPlayer.h"

namespace {

namespace fs = std::filesystem;
using namespace lantern;

std::string g_clip;
bool g_clipMade = false;

// Notes whether a green frame has been handed over.
class GreenWatch final : public media::VideoOutput {
 public:
  bool green = false;
  void showFrame(const Bitmap32& pixels, const Rect& frame) override {
    const Pixel c = pixels.pixel(frame.width() / 2, frame.height() / 2);
    green = green || (((c >> 8) & 0xFF) > 200 && ((c >> 16) & 0xFF) < 80 && (c & 0xFF) < 80);
  }
};

void BM_ClipOpen(benchmark::State& state) {
  if (!g_clipMade) return state.SkipWithError("no clip (ffmpeg)");
  GreenWatch output;
  platform::SaverMediaPlayer player(platform::MpvPlayer::Options{{"ao", "null"}});
  player.setVideoOutput(&output);
  player.setFileName(g_clip);
  for (auto _ : state) {
    player.open();
    player.close();
  }
}
BENCHMARK(BM_ClipOpen)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

// From the start of the load to the first frame handed over, a fresh player
// each time (as for the first video item of a show).
void BM_FirstVideoFrame(benchmark::State& state) {
  if (!g_clipMade) return state.SkipWithError("no clip (ffmpeg)");
  for (auto _ : state) {
    QElapsedTimer clock;
    clock.start();
    GreenWatch output;
    platform::SaverMediaPlayer player(platform::MpvPlayer::Options{{"ao", "null"}});
    player.setVideoOutput(&output);
    player.setFileName(g_clip);
    player.open();
    player.setDisplayRect({0, 0, 321, 241});
    player.play();
    while (!output.green && clock.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    player.close();
  }
}
BENCHMARK(BM_FirstVideoFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("DISPLAY")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const fs::path dir = fs::temp_directory_path() / ("ls-media-bench-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  g_clip = (dir / "clip.avi").string();
  g_clipMade = lantern::testing::makeClip(g_clip, "mpeg4", "mp2", 5.0, "0x00ff00", 440, "320x240");
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  fs::remove_all(dir);
  return 0;
}
