// Transition effects, frame by frame.
//
// BM_Effect/<effect>/<width>/<speed>: one transition per iteration, frame
// count from the speed rule, no pacing. A window of up to 100 frames from the
// middle of the effect is timed (frames before it are stepped but not
// copied). Counters:
//   ms_per_frame   time per frame in the window
//   MB_per_frame   bytes the window's repaints wrote, per frame
//   memcpy_ratio   window time / time of a memcpy of the same bytes, measured
//                  in the same iteration
//   minflt_100f    minor page faults per 100 frames (getrusage)
// BM_Paced/<effect>: paced by the real clock at FrameInterval 9 and N = 240 at
// 1920x1080; paced_ratio = total time / ((F - 1) x 9 ms).
//
// Select effects with --benchmark_filter, e.g. 'BM_Effect/1[0-9]/' .
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstring>
#include <map>
#include <vector>

#include "core/EffectTable.h"
#include "trans/EffectRunner.h"
#include "trans/SpeedRule.h"

namespace {

using namespace lantern;
using namespace lantern::trans;
using BenchClock = std::chrono::steady_clock;

// Two contrasting pictures per size, built once.
struct PicturePair {
  Bitmap32 oldPicture, newPicture;
};

const PicturePair& pictures(int w, int h) {
  static std::map<std::pair<int, int>, PicturePair> cache;
  auto [it, added] = cache.try_emplace({w, h});
  if (added) {
    it->second.oldPicture.resize(w, h);
    it->second.newPicture.resize(w, h);
    for (int y = 0; y < h; ++y) {
      Pixel* o = it->second.oldPicture.scanline(y);
      Pixel* n = it->second.newPicture.scanline(y);
      for (int x = 0; x < w; ++x) {
        o[x] = 0xFF000000u | Pixel((x * 255) / w) << 16 | Pixel((y * 255) / h);
        n[x] = ((x / 64 + y / 64) % 2) ? 0xFFF0E0C0u : 0xFF203040u;
      }
    }
  }
  return it->second;
}

// A picture target whose copies can be switched off, so the frames before
// the timed window cost only their stepping.
class GatedTarget final : public TransitionTarget {
 public:
  explicit GatedTarget(Bitmap32& screen) : inner_(screen) {}
  Size size() const override { return inner_.size(); }
  void readInto(Bitmap32& out) override { inner_.readInto(out); }
  void copyFrom(const Bitmap32& src, Rect s, Rect d) override {
    if (open) inner_.copyFrom(src, s, d);
  }
  bool open = true;

 private:
  BitmapTarget inner_;
};

long minorFaults() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_minflt;
}

constexpr int kWindowFrames = 100;

struct Window {
  int firstFrame = 1;
  int frames = 0;
  double bytes = 0;
  double seconds = 0;
  long faults = 0;
};

Window runWindow(EffectRunner& runner, Bitmap32& screen, const PicturePair& pics, int effect,
                 int frameCount, int firstFrame) {
  screen.assign(pics.oldPicture);
  GatedTarget target(screen);
  Window w;
  w.firstFrame = firstFrame;
  const int lastFrame = firstFrame + kWindowFrames - 1;
  BenchClock::time_point start{};
  long faultsAtStart = 0;
  auto openWindow = [&] {
    target.open = true;
    start = BenchClock::now();
    faultsAtStart = minorFaults();
  };
  target.open = false;
  if (firstFrame == 1) openWindow();

  EffectRunOptions options;
  options.effect = effect;
  options.frameCount = frameCount;
  options.pacing = Pacing::None;
  options.finalRepaint = FinalRepaint::Skip;
  options.stopAfterFrame = lastFrame;
  const Size size = screen.size();
  options.onRepaint = [&](const RepaintRecord& r) {
    if (target.open) w.bytes += double(r.destRect.clippedTo(size).size().area()) * 4;
  };
  options.onFrameEnd = [&](int frame) {
    if (frame == firstFrame - 1) openWindow();
    if (frame >= firstFrame && frame <= lastFrame) {
      w.frames = frame - firstFrame + 1;
      w.seconds = std::chrono::duration<double>(BenchClock::now() - start).count();
      w.faults = minorFaults() - faultsAtStart;
    }
  };
  runner.run(target, pics.newPicture, options);
  return w;
}

// Time of a memcpy of `bytes` between two frame-sized buffers.
double memcpySeconds(std::vector<char>& a, std::vector<char>& b, double bytes) {
  const auto start = BenchClock::now();
  while (bytes > 0) {
    const std::size_t n = std::size_t(std::min<double>(bytes, double(a.size())));
    std::memcpy(b.data(), a.data(), n);
    benchmark::ClobberMemory();
    bytes -= double(n);
  }
  return std::chrono::duration<double>(BenchClock::now() - start).count();
}

void BM_Effect(benchmark::State& state, int effect, int w, int h, int speed) {
  const PicturePair& pics = pictures(w, h);
  const int n = frameCountForSpeed(w, speed);
  EffectRunner runner;
  Bitmap32 screen(w, h);
  const std::size_t frameBytes = std::size_t(w) * std::size_t(h) * 4;
  std::vector<char> a(frameBytes, 1), b(frameBytes, 2);
  int firstFrame = std::max(1, n / 2 - kWindowFrames / 2);
  double frames = 0, bytes = 0, seconds = 0, copySeconds = 0, faults = 0;
  for (auto _ : state) {
    Window win = runWindow(runner, screen, pics, effect, n, firstFrame);
    if (win.frames == 0 && firstFrame > 1) {
      // The effect ended before the middle of N: time it from its start.
      firstFrame = 1;
      win = runWindow(runner, screen, pics, effect, n, firstFrame);
    }
    const double copy = memcpySeconds(a, b, win.bytes);
    state.SetIterationTime(win.seconds);
    frames += win.frames;
    bytes += win.bytes;
    seconds += win.seconds;
    copySeconds += copy;
    faults += double(win.faults);
  }
  if (frames > 0) {
    state.counters["ms_per_frame"] = seconds * 1000 / frames;
    state.counters["MB_per_frame"] = bytes / 1e6 / frames;
    state.counters["minflt_100f"] = faults * 100 / frames;
  }
  state.counters["memcpy_ratio"] = copySeconds > 0 ? seconds / copySeconds : 0;
  state.counters["N"] = n;
  state.counters["first_frame"] = firstFrame;
  state.SetLabel(std::string(effectName(effect)));
}

void BM_Paced(benchmark::State& state, int effect) {
  const int w = 1920, h = 1080, n = 240, interval = 9;
  const PicturePair& pics = pictures(w, h);
  EffectRunner runner;
  Bitmap32 screen(w, h);
  double frames = 0, seconds = 0, expected = 0;
  for (auto _ : state) {
    screen.assign(pics.oldPicture);
    EffectRunOptions options;
    options.effect = effect;
    options.frameCount = n;
    options.frameInterval = interval;
    options.pacing = Pacing::RealTime;
    options.finalRepaint = FinalRepaint::Skip;
    const auto start = BenchClock::now();
    const EffectRunResult r = runner.run(screen, pics.newPicture, options);
    const double s = std::chrono::duration<double>(BenchClock::now() - start).count();
    state.SetIterationTime(s);
    frames += r.frames;
    seconds += s;
    expected += double(r.frames - 1) * interval / 1000.0;
  }
  state.counters["frames"] = frames / double(state.iterations());
  state.counters["paced_ms"] = seconds * 1000 / double(state.iterations());
  state.counters["expected_ms"] = expected * 1000 / double(state.iterations());
  state.counters["paced_ratio"] = expected > 0 ? seconds / expected : 0;
  state.SetLabel(std::string(effectName(effect)));
}

}  // namespace

int main(int argc, char** argv) {
  struct Screen { int w, h; };
  for (int effect = 1; effect <= kEffectCount; ++effect) {
    for (Screen s : {Screen{1920, 1080}, Screen{3840, 2160}}) {
      for (int speed : {1, 10}) {
        const std::string name = "BM_Effect/" + std::to_string(effect) + "/" +
                                 std::to_string(s.w) + "/" + std::to_string(speed);
        benchmark::RegisterBenchmark(name.c_str(), BM_Effect, effect, s.w, s.h, speed)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->MinTime(0.2);
      }
    }
  }
  for (int effect : {1, 10, 14, 21}) {
    benchmark::RegisterBenchmark(("BM_Paced/" + std::to_string(effect)).c_str(), BM_Paced, effect)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(2);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
