// Picture load and composition (the picture path of LoadImage) against
// vipsthumbnail, and PaintBackground per style. The pictures: baseline and
// progressive JPEGs, PNGs plain, interlaced and huge, GIFs plain and
// interlaced, TIFFs tiled, of 16-bit samples and JPEG-compressed.
//
//   show_bench                 set up the pictures, print the comparison table,
//                              then run the Google Benchmark cases
//   show_bench --no-table      only the Google Benchmark cases
//   show_bench --peak-one F    decode and compose F once (peak memory probe)
//   show_bench --peak-as M F   the same, drawn as M: "tile" (the background
//                              picture tiled), "centre" (an item unscaled)
//                              or "fit" (an item fitted), "wallpaper" (the
//                              wallpaper file made from it)
//   show_bench --full-size     only the table of the full-size paths
#include <benchmark/benchmark.h>
#include <png.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/Blit.h"
#include "core/Random.h"
#include "show/Background.h"
#include "show/Blend.h"
#include "show/PictureLoader.h"
#include "show/Placement.h"
#include "wallpaper/WallpaperFile.h"

namespace fs = std::filesystem;
using namespace lantern;

namespace {

const fs::path kDir = fs::temp_directory_path() / "lanternslide-show-bench";
const char* kElephants = "/usr/share/backgrounds/mate/abstract/Elephants_5640x3172.jpg";
constexpr Size kScreen{1920, 1080};

struct Picture {
  const char* label;
  std::string file;
  const char* make;  // ImageMagick arguments after the source; empty: the source itself
};

// 54 + 1024 + 4 bytes: an 8-bit run-length coded bitmap whose header claims
// 14000 x 14000 over a single run of 7 pixels.
const std::string kLyingRle = (kDir / "rle-claims-14000x14000.bmp").string();

bool writeLyingRle(const std::string& path) {
  std::string b(54, '\0');
  auto put = [&](int at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[std::size_t(at + i)] = char(v >> (8 * i));
  };
  b[0] = 'B', b[1] = 'M';
  put(10, 54 + 1024);
  put(14, 40);
  put(18, 14000);
  put(22, 14000);
  b[26] = 1, b[28] = 8, b[30] = 1;  // one plane, 8 bits, RLE8
  b += std::string(1024, '\0') + std::string("\x02\x07\x00\x01", 4);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
  return std::fclose(f) == 0 && ok;
}

// 14000 x 14000, 16 colours in vertical bands (about 200 KB): written row by
// row here, as ImageMagick would need gigabytes to make it.
const std::string kHugePng = (kDir / "png-14000x14000-palette.png").string();

bool writeHugePng(const std::string& path) {
  constexpr int kSide = 14000;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, f);
  png_set_IHDR(png, info, kSide, kSide, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[16];
  for (int i = 0; i < 16; ++i) palette[i] = {png_byte(i * 16), png_byte(255 - i * 16), png_byte(i * 8)};
  png_set_PLTE(png, info, palette, 16);
  png_set_filter(png, 0, PNG_FILTER_UP);
  png_write_info(png, info);
  std::vector<png_byte> row(kSide);
  for (int x = 0; x < kSide; ++x) row[std::size_t(x)] = png_byte((x / 875) % 16);
  for (int y = 0; y < kSide; ++y) png_write_row(png, row.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fclose(f) == 0;
}

std::vector<Picture> pictures() {
  return {
      {"baseline JPEG 6000x4000", (kDir / "base-6000x4000.jpg").string(),
       "-resize 6000x4000! -interlace none -quality 90"},
      {"progressive JPEG 5640x3172", kElephants, ""},
      {"progressive JPEG 6000x4000", (kDir / "prog-6000x4000.jpg").string(),
       "-resize 6000x4000! -interlace JPEG -quality 90"},
      {"baseline JPEG 7680x4320", (kDir / "base-7680x4320.jpg").string(),
       "-resize 7680x4320! -interlace none -quality 90"},
      {"baseline JPEG 8000x6000", (kDir / "base-8000x6000.jpg").string(),
       "-resize 8000x6000! -interlace none -quality 90"},
      {"baseline JPEG 11562x8660", (kDir / "base-11562x8660.jpg").string(),
       "-resize 11562x8660! -interlace none -quality 90"},
      {"PNG 3840x2160", (kDir / "png-3840x2160.png").string(), "-resize 3840x2160!"},
      {"PNG 14000x14000 paletted", kHugePng, ""},
      {"PNG 3840x2160 interlaced", (kDir / "png-3840x2160-adam7.png").string(), "-resize 3840x2160! -interlace PNG"},
      {"GIF 6000x4000", (kDir / "gif-6000x4000.gif").string(), "-resize 6000x4000! -interlace none"},
      {"GIF 6000x4000 interlaced", (kDir / "gif-6000x4000-interlaced.gif").string(),
       "-resize 6000x4000! -interlace GIF"},
      {"TIFF 6000x6000 tiles of 256", (kDir / "tiff-6000x6000-tiled.tif").string(),
       "-resize 6000x6000! -define tiff:tile-geometry=256x256 -compress zip"},
      {"TIFF 6000x6000 16-bit strip", (kDir / "tiff-6000x6000-16bit.tif").string(),
       "-resize 6000x6000! -depth 16 -define tiff:rows-per-strip=6000 -compress zip"},
      {"TIFF 6000x6000 JPEG tiles", (kDir / "tiff-6000x6000-jpeg.tif").string(),
       "-resize 6000x6000! -define tiff:tile-geometry=256x256 -compress jpeg -quality 90"},
  };
}

bool setUp() {
  fs::create_directories(kDir);
  if (!fs::exists(kElephants)) {
    std::fprintf(stderr, "missing %s (package mate-backgrounds)\n", kElephants);
    return false;
  }
  if (!fs::exists(kHugePng) && !writeHugePng(kHugePng)) return false;
  if (!fs::exists(kLyingRle) && !writeLyingRle(kLyingRle)) return false;
  for (const Picture& p : pictures()) {
    if (!*p.make || fs::exists(p.file)) continue;
    const std::string cmd = std::string("convert ") + kElephants + " " + p.make + " " + p.file;
    std::fprintf(stderr, "making %s\n", p.file.c_str());
    if (std::system(cmd.c_str()) != 0) return false;
  }
  return true;
}

// What LoadImage does with a picture item after extraction: size, place,
// decode (scaled when it will be shrunk), blend into the reused composite.
struct Composer {
  PictureLoader loader;
  Random random{1};
  Bitmap32 background{kScreen.width, kScreen.height, 0xFF203040};
  Bitmap32 composite;
  PicturePart item;

  void compose(const std::string& file, SizeMode mode = SizeMode::Fit) {
    composite.resize(kScreen.width, kScreen.height);
    copyRect(composite, {0, 0}, background, background.rect());
    payload::FileBytes bytes(file);
    const PictureFormat format = pictureFormatOf(fs::path(file).extension().string());
    const Size own = loader.probe(bytes, format);
    const Rect r = destinationRect(int(mode), kScreen, own, random);
    const Rect seen = Rect::fromSize(kScreen).intersected(r).translated(-r.left, -r.top);
    loader.load(bytes, format, item, r.size(), ShownPart{seen});
    BlendPicture(item, composite, r);
  }

  // The file as the show's background picture, tiled over the screen.
  void tile(const std::string& file) {
    payload::FileBytes bytes(file);
    const PictureFormat format = pictureFormatOf(fs::path(file).extension().string());
    const Size own = loader.probe(bytes, format);
    const int mode = int(BackPictureMode::Tile);
    loader.load(bytes, format, item, backgroundDrawnSize(kScreen.width, kScreen.height, mode, own),
                ShownPart{Rect::fromSize(kScreen)});
    DrawBackgroundPicture(composite, kScreen.width, kScreen.height, mode, item.pixels, own);
  }

  // Draws the file as `how` says (--peak-as).
  bool drawAs(const std::string& how, const std::string& file) {
    composite.resize(kScreen.width, kScreen.height);
    if (how == "tile") tile(file);
    else if (how == "centre") compose(file, SizeMode::Centre);
    else if (how == "fit") compose(file, SizeMode::Fit);
    else if (how == "wallpaper") writeWallpaperFile(file, kDir / "wallpaper.bmp", loader);  // 588 MB for the PNG
    else return false;
    return true;
  }
};

struct Run {
  double ms = 0;     // wall time
  long peakKiB = 0;
  bool ok = false;
  double cpuMs = 0;  // user + system time of all its threads
};

double processCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// Runs argv in a child and measures its wall time and peak resident memory.
Run runChild(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const auto t0 = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    const int devnull = ::open("/dev/null", O_WRONLY);
    if (devnull >= 0) {
      dup2(devnull, 1);
      dup2(devnull, 2);
    }
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  rusage ru{};
  wait4(pid, &status, 0, &ru);
  const auto t1 = std::chrono::steady_clock::now();
  const double cpu = (ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1e3 +
                     (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e3;
  return {std::chrono::duration<double, std::milli>(t1 - t0).count(), ru.ru_maxrss,
          WIFEXITED(status) && WEXITSTATUS(status) == 0, cpu};
}

std::vector<std::string> vipsArgs(const std::string& file) {
  return {"vipsthumbnail", file, "-s", "1920x1080", "-o", (kDir / "vips-out.v").string()};
}

// Median of n runs.
Run medianOf(int n, const std::vector<std::string>& args) {
  std::vector<Run> runs;
  for (int i = 0; i < n; ++i) runs.push_back(runChild(args));
  std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.ms < b.ms; });
  return runs[runs.size() / 2];
}

void printTable(const std::string& self) {
  // Child processes first, while this process is still small: a child's peak
  // counts what it inherits at fork.
  const Run idle = medianOf(3, {self, "--peak-one", "none"});
  std::vector<Run> oursPeak, vips;
  for (const Picture& p : pictures()) {
    oursPeak.push_back(medianOf(3, {self, "--peak-one", p.file}));
    vips.push_back(medianOf(5, vipsArgs(p.file)));
  }
  std::printf("\n%-28s %9s %9s %6s %9s %9s %6s %11s %11s %11s\n", "picture -> 1920x1080",
              "ours ms", "vips ms", "ratio", "ours cpu", "vips cpu", "ratio", "ours peak",
              "ours net", "vips peak");
  const std::vector<Picture> list = pictures();
  for (std::size_t i = 0; i < list.size(); ++i) {
    const Picture& p = list[i];
    Composer c;
    c.compose(p.file);  // warm the file cache
    std::vector<double> times, cpu;
    for (int k = 0; k < 5; ++k) {
      const auto t0 = std::chrono::steady_clock::now();
      const double c0 = processCpuMs();
      c.compose(p.file);
      cpu.push_back(processCpuMs() - c0);
      times.push_back(
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(times.begin(), times.end());
    std::sort(cpu.begin(), cpu.end());
    const double ours = times[times.size() / 2], oursCpu = cpu[cpu.size() / 2];
    std::printf("%-28s %9.1f %9.1f %6.2f %9.1f %9.1f %6.2f %7.1f MiB %7.1f MiB %7.1f MiB%s\n",
                p.label, ours, vips[i].ms, ours / vips[i].ms, oursCpu, vips[i].cpuMs,
                oursCpu / vips[i].cpuMs, oursPeak[i].peakKiB / 1024.0,
                (oursPeak[i].peakKiB - idle.peakKiB) / 1024.0, vips[i].peakKiB / 1024.0,
                vips[i].ok && oursPeak[i].ok ? "" : "  (a run failed)");
  }
  std::printf("(ours: decode + compose in process, median of 5; vips: the whole vipsthumbnail\n"
              " process, median of 5 by wall time; cpu = user + system of all threads; peaks are whole processes, ours net = minus the same\n"
              " process idle, %.1f MiB)\n\n",
              idle.peakKiB / 1024.0);
}

void BM_ComposePicture(benchmark::State& state, std::string file) {
  Composer c;
  for (auto _ : state) {
    c.compose(file);
    benchmark::DoNotOptimize(c.composite.bits());
  }
}

void BM_Vipsthumbnail(benchmark::State& state, std::string file) {
  for (auto _ : state) {
    const Run r = runChild(vipsArgs(file));
    if (!r.ok) state.SkipWithError("vipsthumbnail failed");
  }
}

// The full-size paths and the lying run-length bitmap: peak memory of a
// whole process, and the time of a draw in this one.
void printFullSizeTable(const std::string& self) {
  struct Case {
    const char* label;
    const char* how;
    std::string file;
  };
  const Case cases[] = {
      {"PNG 14000x14000 as Tile", "tile", kHugePng},
      {"PNG 14000x14000 centred", "centre", kHugePng},
      {"RLE claiming 14000^2 Tile", "tile", kLyingRle},
      {"RLE claiming 14000^2 centred", "centre", kLyingRle},
      {"RLE claiming 14000^2 fitted", "fit", kLyingRle},
      {"PNG 14000x14000 as wallpaper", "wallpaper", kHugePng},
  };
  std::printf("%-30s %9s %11s\n", "drawn on 1920x1080", "ours ms", "ours peak");
  for (const Case& c : cases) {
    const Run peak = medianOf(3, {self, "--peak-as", c.how, c.file});
    Composer composer;
    std::vector<double> times;
    for (int k = 0; k < 3; ++k) {
      const auto t0 = std::chrono::steady_clock::now();
      composer.drawAs(c.how, c.file);
      times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(times.begin(), times.end());
    std::printf("%-30s %9.1f %7.1f MiB%s\n", c.label, times[1], peak.peakKiB / 1024.0, peak.ok ? "" : "  (failed)");
  }
  std::printf("(ms: median of 3 in process; peak: the whole process, median of 3)\n\n");
}

void BM_DrawAs(benchmark::State& state, std::string how, std::string file) {
  Composer c;
  for (auto _ : state) {
    c.drawAs(how, file);
    benchmark::DoNotOptimize(c.composite.bits());
  }
}

void BM_PaintBackground(benchmark::State& state) {
  Bitmap32 canvas(1920, 1080);
  const int style = int(state.range(0));
  for (auto _ : state) {
    PaintBackground(canvas, style, 0x00204080, 0x00F0C010, canvas.rect());
    benchmark::DoNotOptimize(canvas.bits());
  }
}
BENCHMARK(BM_PaintBackground)->DenseRange(1, 8)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--peak-one") {
    if (std::string(argv[2]) == "none") return 0;
    Composer c;
    c.compose(argv[2]);
    return 0;
  }
  if (argc == 4 && std::string(argv[1]) == "--peak-as") return Composer().drawAs(argv[2], argv[3]) ? 0 : 2;
  if (argc == 2 && std::string(argv[1]) == "--full-size") {
    if (!setUp()) return 1;
    printFullSizeTable(argv[0]);
    return 0;
  }
  // --no-table: only the Google Benchmark cases (e.g. the background styles).
  bool table = true;
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]) == "--no-table") {
      table = false;
      for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
      --argc;
      break;
    }
  if (!setUp()) return 1;
  if (table) {
    printTable(argv[0]);
    printFullSizeTable(argv[0]);
  }
  benchmark::RegisterBenchmark("DrawAs/PNG 14000x14000 as Tile", BM_DrawAs, "tile", kHugePng)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("DrawAs/RLE claiming 14000^2 fitted", BM_DrawAs, "fit", kLyingRle)
      ->Unit(benchmark::kMillisecond);
  for (const Picture& p : pictures()) {
    benchmark::RegisterBenchmark((std::string("ComposePicture/") + p.label).c_str(),
                                 BM_ComposePicture, p.file)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("Vipsthumbnail/") + p.label).c_str(),
                                 BM_Vipsthumbnail, p.file)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
