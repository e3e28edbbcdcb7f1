// Frames of the sweep, zoom and fade effects next to their anchors.
//
// BM_ZoomScale/<impl>/<effect>/<width>: every frame of a zoom at N = 64, the
//   pieces' source areas scaled into their rectangles of a work picture, by
//   our nearest-neighbour blit (impl 0) or by QPainter::drawImage into the same
//   rectangles of a QImage over the same pixels (impl 1). Time per frame.
// BM_ZoomFrame/<effect>/<width>: the same plus each piece's repaint onto a
//   screen picture: the whole frame of the effect.
// BM_Blend/<path>/<width>: one fade frame's blend of two frame-sized pictures
//   (path 0 fast, 1 plain); BM_FadeFrame/<width>: blend plus the repaint of
//   the whole work picture; BM_Memcpy/<width>: a memcpy of one frame.
// BM_SweepBlock/<width>/<speed>/<in place>: the sweep's block copied onto
//   the screen, moving along the top edge (0) or in place (1),
//   and BM_MemcpyBlock/<width>/<speed>: a memcpy of the same bytes.
// BM_Paced/<effect>: a whole transition at 1920x1080, N = 240, paced by the
//   real clock at FrameInterval 9; paced_ratio = total time / the pacing's
//   own minimum (sweeps and fades wait after every frame, zooms not after
//   the last).
// Counters: ms_per_frame, minflt_per_frame (minor page faults, getrusage).
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "core/Blit.h"
#include "core/Rounding.h"
#include "trans/AlphaBlend.h"
#include "trans/EffectRunner.h"
#include "trans/SpeedRule.h"
#include "trans/ZoomPieces.h"

namespace {

using namespace lantern;
using namespace lantern::trans;

constexpr int kZoomFrames = 64;

Size screenFor(int width) { return width == 3840 ? Size{3840, 2160} : Size{1920, 1080}; }

Bitmap32 picture(Size s, unsigned salt) {
  Bitmap32 p(s.width, s.height);
  for (int y = 0; y < s.height; ++y) {
    Pixel* row = p.scanline(y);
    for (int x = 0; x < s.width; ++x) row[x] = 0xFF000000u | ((Pixel(x) * 2654435761u + Pixel(y) * 40503u) ^ salt);
  }
  return p;
}

QImage view(Bitmap32& p) {
  return QImage(reinterpret_cast<uchar*>(p.bits()), p.width(), p.height(),
                qsizetype(p.pitch()) * 4, QImage::Format_RGB32);
}

QRect qrect(Rect r) { return QRect(r.left, r.top, r.width(), r.height()); }

long minorFaults() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_minflt;
}

// Wall time and page faults from construction (just before the timed loop)
// to destruction (just after it), per frame.
struct FrameCounters {
  benchmark::State& state;
  double frames = 0;
  long faults = minorFaults();
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  ~FrameCounters() {
    if (frames <= 0) return;
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    state.counters["ms_per_frame"] = ms / frames;
    state.counters["minflt_per_frame"] = double(minorFaults() - faults) / frames;
  }
};

enum class Impl { Ours = 0, QtPainter = 1 };

void BM_ZoomScale(benchmark::State& state) {
  const Impl impl = Impl(state.range(0));
  const int effect = int(state.range(1));
  const Size s = screenFor(int(state.range(2)));
  Bitmap32 src = picture(s, 0), work = picture(s, 0x5A5A5A);
  QImage srcImage = view(src), workImage = view(work);
  FrameCounters fc{state};
  for (auto _ : state) {
    ZoomPieces z = makeZoomPieces(effect - 102, s, kZoomFrames);
    QPainter painter;
    if (impl == Impl::QtPainter) painter.begin(&workImage);
    for (int f = 0; f < kZoomFrames; ++f) {
      for (int i = 0; i < z.count; ++i) {
        TZoom& p = z.piece[std::size_t(i)];
        p.Step();
        if (impl == Impl::Ours) {
          blit(work, p.destRect(), src, p.sourceRect());
        } else {
          painter.drawImage(qrect(p.destRect()), srcImage, qrect(p.sourceRect()));
        }
      }
    }
    if (impl == Impl::QtPainter) painter.end();
    benchmark::DoNotOptimize(work.bits());
    fc.frames += kZoomFrames;
  }
}

void BM_ZoomFrame(benchmark::State& state) {
  const int effect = int(state.range(0));
  const Size s = screenFor(int(state.range(1)));
  Bitmap32 src = picture(s, 0), work = picture(s, 0x5A5A5A), screen = picture(s, 0x3C3C3C);
  FrameCounters fc{state};
  for (auto _ : state) {
    ZoomPieces z = makeZoomPieces(effect - 102, s, kZoomFrames);
    for (int f = 0; f < kZoomFrames; ++f) {
      for (int i = 0; i < z.count; ++i) {
        TZoom& p = z.piece[std::size_t(i)];
        p.Step();
        blit(work, p.destRect(), src, p.sourceRect());
        blit(screen, p.destRect(), work, p.destRect());
      }
    }
    benchmark::DoNotOptimize(screen.bits());
    fc.frames += kZoomFrames;
  }
}

void BM_Blend(benchmark::State& state) {
  const BlendPath path = state.range(0) == 0 ? BlendPath::Fast : BlendPath::Plain;
  const Size s = screenFor(int(state.range(1)));
  Bitmap32 fg = picture(s, 0), bg = picture(s, 0x123456), work(s.width, s.height);
  FrameCounters fc{state};
  int alpha = 0;
  for (auto _ : state) {
    blendPictures(work, fg, bg, alpha = (alpha + 23) % 255, path);
    benchmark::DoNotOptimize(work.bits());
    fc.frames += 1;
  }
}

void BM_FadeFrame(benchmark::State& state) {
  const Size s = screenFor(int(state.range(0)));
  Bitmap32 fg = picture(s, 0), bg = picture(s, 0x123456), work(s.width, s.height),
           screen(s.width, s.height);
  FrameCounters fc{state};
  int alpha = 0;
  for (auto _ : state) {
    blendPictures(work, fg, bg, alpha = (alpha + 23) % 255);
    blit(screen, screen.rect(), work, work.rect());
    benchmark::DoNotOptimize(screen.bits());
    fc.frames += 1;
  }
}

void BM_Memcpy(benchmark::State& state) {
  const Size s = screenFor(int(state.range(0)));
  Bitmap32 a = picture(s, 0), b(s.width, s.height);
  FrameCounters fc{state};
  for (auto _ : state) {
    std::memcpy(b.bits(), a.bits(), a.pixelCount() * sizeof(Pixel));
    benchmark::DoNotOptimize(b.bits());
    fc.frames += 1;
  }
}

// The sweep's block for a screen and speed: ceil(W / 8) x ceil(H / 8),
// moving along the top edge.
struct SweepBlock {
  int bw, bh, v;
};
SweepBlock sweepBlock(Size s, int speed) {
  const int n = frameCountForSpeed(s.width, speed);
  return {ceilInt(s.width / 8.0), ceilInt(s.height / 8.0), std::max(1, ceilInt(s.height / (n / 4.0)))};
}

// range(2) 1: the block stays in place (its rows stay in cache), to tell the
// row-by-row copy from the cost of reaching fresh memory as the block moves.
void BM_SweepBlock(benchmark::State& state) {
  const Size s = screenFor(int(state.range(0)));
  const SweepBlock b = sweepBlock(s, int(state.range(1)));
  const bool inPlace = state.range(2) == 1;
  Bitmap32 src = picture(s, 0), screen(s.width, s.height);
  FrameCounters fc{state};
  int x = 0;
  for (auto _ : state) {
    const Rect r = Rect::fromXYWH(x, 0, b.bw, b.bh).clippedTo(s);
    blit(screen, r, src, r);
    if (!inPlace) x = x + b.v > s.width - b.bw ? 0 : x + b.v;
    benchmark::DoNotOptimize(screen.bits());
    fc.frames += 1;
  }
}

void BM_MemcpyBlock(benchmark::State& state) {
  const Size s = screenFor(int(state.range(0)));
  const SweepBlock b = sweepBlock(s, int(state.range(1)));
  const std::size_t bytes = std::size_t(b.bw) * std::size_t(b.bh) * sizeof(Pixel);
  std::vector<char> a(bytes, 1), c(bytes, 2);
  FrameCounters fc{state};
  for (auto _ : state) {
    std::memcpy(c.data(), a.data(), bytes);
    benchmark::DoNotOptimize(c.data());
    fc.frames += 1;
  }
}

void BM_Paced(benchmark::State& state) {
  const int effect = int(state.range(0));
  const Size s{1920, 1080};
  const int n = 240, interval = 9;
  const Bitmap32 oldPicture = picture(s, 0x777777), newPicture = picture(s, 0);
  Bitmap32 screen;
  EffectRunner runner;
  double seconds = 0, expected = 0, frames = 0;
  for (auto _ : state) {
    screen.assign(oldPicture);
    EffectRunOptions run;
    run.effect = effect;
    run.frameCount = n;
    run.frameInterval = interval;
    run.pacing = Pacing::RealTime;
    run.finalRepaint = FinalRepaint::Skip;
    const auto start = std::chrono::steady_clock::now();
    const EffectRunResult r = runner.run(screen, newPicture, run);
    const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(t);
    const bool zoom = effect >= 103 && effect <= 114;
    seconds += t;
    expected += double(zoom ? r.frames - 1 : r.frames) * interval / 1000.0;
    frames += r.frames;
  }
  const double it = double(state.iterations());
  state.counters["frames"] = frames / it;
  state.counters["paced_ms"] = seconds * 1000 / it;
  state.counters["expected_ms"] = expected * 1000 / it;
  state.counters["paced_ratio"] = expected > 0 ? seconds / expected : 0;
}

void zoomArgs(benchmark::internal::Benchmark* b, bool withImpl) {
  for (int effect : {103, 104, 108, 112, 114})
    for (int w : {1920, 3840}) {
      if (withImpl) {
        b->Args({0, effect, w});
        b->Args({1, effect, w});
      } else {
        b->Args({effect, w});
      }
    }
}

BENCHMARK(BM_Paced)->DenseRange(101, 116)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZoomScale)->Apply([](auto* b) { zoomArgs(b, true); })->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZoomFrame)->Apply([](auto* b) { zoomArgs(b, false); })->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Blend)->ArgsProduct({{0, 1}, {1920, 3840}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FadeFrame)->Arg(1920)->Arg(3840)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memcpy)->Arg(1920)->Arg(3840)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SweepBlock)->ArgsProduct({{1920, 3840}, {1, 10}, {0, 1}})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemcpyBlock)->ArgsProduct({{1920, 3840}, {1, 10}})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
