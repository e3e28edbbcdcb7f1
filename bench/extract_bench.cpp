// Extracting a 200 MB plain entry and a 200 MB compressed entry, each run as
// a separate process so that its wall time and peak memory (by /usr/bin/time)
// compare directly with `cp` and with `zlib-flate -uncompress` (or
// `pigz -dz`) on the same bytes.
//
//   extract_bench [benchmark flags]
//   extract_bench --extract-once SAVER OUT POSITION STORED RAW   (used by the benchmark itself)
//
// LS_EXTRACT_BENCH_MB sets the entry size in MB (default 200).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "payload/Extract.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using lantern::payload::EntrySource;
using lantern::payload::Storage;

struct Data {
  fs::path dir;
  fs::path raw;       // the plain entry
  fs::path deflated;  // the same bytes as one zlib stream
  std::int64_t rawSize = 0;
  std::int64_t deflatedSize = 0;
  ~Data() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

// Half noise, half runs: deflates to a little over half, like photos mixed
// with flat artwork.
void fillChunk(std::vector<std::uint8_t>& chunk, std::mt19937& rng, std::size_t offset) {
  for (std::size_t i = 0; i < chunk.size(); ++i)
    chunk[i] = ((offset + i) / 64) % 2 ? std::uint8_t(rng()) : std::uint8_t((offset + i) / 4096);
}

Data& data() {
  static Data d = [] {
    Data x;
    const char* mb = std::getenv("LS_EXTRACT_BENCH_MB");
    x.rawSize = std::int64_t(mb ? std::atoi(mb) : 200) * 1000 * 1000;
    x.dir = fs::temp_directory_path() / ("ls-extract-bench-" + std::to_string(::getpid()));
    fs::create_directories(x.dir);
    x.raw = x.dir / "entry.raw";
    x.deflated = x.dir / "entry.z";
    std::FILE* raw = std::fopen(x.raw.c_str(), "wb");
    std::FILE* z = std::fopen(x.deflated.c_str(), "wb");
    z_stream s{};
    deflateInit(&s, Z_DEFAULT_COMPRESSION);
    std::vector<std::uint8_t> chunk(1 << 20), out(1 << 20);
    std::mt19937 rng(42);
    for (std::int64_t done = 0; done < x.rawSize;) {
      chunk.resize(std::size_t(std::min<std::int64_t>(1 << 20, x.rawSize - done)));
      fillChunk(chunk, rng, std::size_t(done));
      std::fwrite(chunk.data(), 1, chunk.size(), raw);
      done += std::int64_t(chunk.size());
      s.next_in = chunk.data();
      s.avail_in = uInt(chunk.size());
      const int flush = done == x.rawSize ? Z_FINISH : Z_NO_FLUSH;
      int rc = Z_OK;
      do {
        s.next_out = out.data();
        s.avail_out = uInt(out.size());
        rc = deflate(&s, flush);
        std::fwrite(out.data(), 1, out.size() - s.avail_out, z);
      } while (s.avail_out == 0 || (flush == Z_FINISH && rc != Z_STREAM_END));
    }
    deflateEnd(&s);
    std::fclose(raw);
    std::fclose(z);
    x.deflatedSize = std::int64_t(fs::file_size(x.deflated));
    return x;
  }();
  return d;
}

struct ChildRun {
  double seconds = 0;
  long peakKiB = 0;
  bool ok = false;
};

// Runs argv with stdin/stdout optionally redirected; wall time and peak RSS.
// The child's peak comes from /usr/bin/time: the rusage of a child spawned
// straight from here would also count this process's own pages, which the
// kernel carries over into the child's peak at exec.
ChildRun runChild(std::vector<std::string> argv, const fs::path& in = {}, const fs::path& out = {}) {
  const fs::path memFile = data().dir / "peak.txt";
  argv.insert(argv.begin(), {"/usr/bin/time", "-f", "%M", "-o", memFile.string()});
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!in.empty()) posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
  if (!out.empty()) posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<char*> args;
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  ChildRun r;
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) == 0) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (std::FILE* f = std::fopen(memFile.c_str(), "r")) {
      if (std::fscanf(f, "%ld", &r.peakKiB) != 1) r.peakKiB = -1;
      std::fclose(f);
    }
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  posix_spawn_file_actions_destroy(&actions);
  return r;
}

std::string self() { return fs::read_symlink("/proc/self/exe").string(); }

void report(benchmark::State& state, const ChildRun& r, long& peak) {
  if (!r.ok) state.SkipWithError("child failed");
  state.SetIterationTime(r.seconds);
  peak = std::max(peak, r.peakKiB);
}

void finish(benchmark::State& state, long peak, std::int64_t bytes) {
  state.SetBytesProcessed(state.iterations() * bytes);
  state.counters["peak_KiB"] = double(peak);
}

void BM_StoredExtract(benchmark::State& state) {
  Data& d = data();
  const fs::path out = d.dir / "SSIMG.avi";
  long peak = 0;
  for (auto _ : state) {
    fs::remove(out);
    report(state,
           runChild({self(), "--extract-once", d.raw.string(), out.string(), "0", "0", std::to_string(d.rawSize)}),
           peak);
  }
  finish(state, peak, d.rawSize);
}

void BM_StoredCp(benchmark::State& state) {
  Data& d = data();
  const fs::path out = d.dir / "cp.out";
  long peak = 0;
  for (auto _ : state) {
    fs::remove(out);
    // --reflink=never: a real copy of the bytes, like the extraction makes.
    report(state, runChild({"cp", "--reflink=never", d.raw.string(), out.string()}), peak);
  }
  finish(state, peak, d.rawSize);
}

void BM_CompressedExtract(benchmark::State& state) {
  Data& d = data();
  const fs::path out = d.dir / "SSIMG.bmp";
  long peak = 0;
  for (auto _ : state) {
    fs::remove(out);
    report(state,
           runChild({self(), "--extract-once", d.deflated.string(), out.string(), "0",
                     std::to_string(d.deflatedSize), std::to_string(d.rawSize)}),
           peak);
  }
  finish(state, peak, d.rawSize);
}

void BM_CompressedZlibFlate(benchmark::State& state) {
  Data& d = data();
  const fs::path out = d.dir / "flate.out";
  long peak = 0;
  for (auto _ : state) {
    fs::remove(out);
    report(state, runChild({"zlib-flate", "-uncompress"}, d.deflated, out), peak);
  }
  finish(state, peak, d.rawSize);
}

void BM_CompressedPigz(benchmark::State& state) {
  Data& d = data();
  const fs::path out = d.dir / "pigz.out";
  long peak = 0;
  for (auto _ : state) {
    fs::remove(out);
    report(state, runChild({"pigz", "-dz", "-c"}, d.deflated, out), peak);
  }
  finish(state, peak, d.rawSize);
}

BENCHMARK(BM_StoredExtract)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_StoredCp)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CompressedExtract)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CompressedZlibFlate)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CompressedPigz)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 7 && std::string(argv[1]) == "--extract-once") {
    const std::int64_t stored = std::atoll(argv[5]);
    const EntrySource source{std::atoll(argv[4]), stored > 0 ? Storage::Compressed : Storage::Plain, stored,
                             std::atoll(argv[6])};
    return lantern::payload::ExtractToFile(argv[2], argv[3], source).ok ? 0 : 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
