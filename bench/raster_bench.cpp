// Regions built from triangles, one region per frame as the shape effects do.
//
// BM_TriangleFrames/<width>: a 7 x 7 grid of growing triangles and a
// four-bladed propeller per frame over a width x (width * 9 / 16) picture,
// frames 1..100 in turn. Counter: spans_per_frame of the resulting regions.
#include <benchmark/benchmark.h>

#include "trans/Region.h"

namespace {

using namespace lantern;
using namespace lantern::trans;

void addFrame(RegionBuilder& b, int w, int h, int i) {
  constexpr int n = 100, m = 50;
  const int tx = i * w / m / 3, ty = i * h / m / 3;
  for (int j = 0; j <= 6; ++j)
    for (int k = 0; k <= 6; ++k) {
      const Point g{j * w / 6, k * h / 6};
      b.addTriangle(g, {g.x, g.y + ty}, {g.x + tx, g.y});
    }
  const Point c{w / 2, h / 2};
  const int a = i * w / n, bh = i * h / n;
  b.addTriangle({0, 0}, c, {a, 0});
  b.addTriangle({0, h}, c, {0, h - bh});
  b.addTriangle({w, h}, c, {w - a, h});
  b.addTriangle({w, 0}, c, {w, bh});
}

void BM_TriangleFrames(benchmark::State& state) {
  const int w = int(state.range(0)), h = w * 9 / 16;
  RegionBuilder builder;
  Region region;
  std::int64_t spans = 0, frames = 0;
  for (auto _ : state) {
    const int i = int(frames % 100) + 1;
    builder.reset({0, 0, w, h});
    addFrame(builder, w, h, i);
    builder.buildInto(region);
    spans += std::int64_t(region.spanCount());
    ++frames;
    benchmark::DoNotOptimize(region);
  }
  state.counters["spans_per_frame"] = double(spans) / double(frames);
}
BENCHMARK(BM_TriangleFrames)->Arg(1920)->Arg(3840)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
