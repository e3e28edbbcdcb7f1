// The stretch's column lookup, row after row as a zoom piece draws.
//
// BM_GatherColumns/<path>/<scale>: path 0 fast, 1 plain; scale the shrink
// factor in hundredths. Each iteration draws 1080 rows of a 1920-pixel-wide
// source half of a 3840 x 1080 picture into 1920 * 100 / scale pixels each
// (the left door of Zoom Door Close at 4K width): 1080 * 1920 * 100 / scale
// output pixels.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "core/ColumnGather.h"

namespace {

using namespace lantern;

void BM_GatherColumns(benchmark::State& state) {
  const GatherPath path = state.range(0) == 0 ? GatherPath::Fast : GatherPath::Plain;
  const double scale = double(state.range(1)) / 100;
  constexpr int kPitch = 3840, kRows = 1080, kSourceWidth = 1920;
  const int width = std::max(1, int(kSourceWidth / scale));
  std::vector<Pixel> src(std::size_t(kPitch) * kRows), dst(src.size());
  for (std::size_t i = 0; i < src.size(); ++i) src[i] = Pixel(i * 2654435761u);
  std::vector<int> columns(static_cast<std::size_t>(width));
  for (int x = 0; x < width; ++x)
    columns[std::size_t(x)] = std::min(int((x + 0.5) * scale), kSourceWidth - 1);
  for (auto _ : state) {
    for (int y = 0; y < kRows; ++y)
      gatherColumns(dst.data() + std::size_t(y) * kPitch, src.data() + std::size_t(y) * kPitch,
                    kSourceWidth, columns.data(), width, path);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_GatherColumns)
    ->ArgsProduct({{0, 1}, {100, 130, 190, 250, 350, 600}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
