// Writes a small Flash movie: a square crossing the stage, stopping at the end.
//   lanternslide-swfgen OUT.swf [--size WxH] [--fps N] [--frames N] [--zlib|--lzma] [--loop]
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "SwfWriter.h"
#include "Version.h"

namespace {

// The %1$s fields reuse the first argument, so the program name is passed once yet shown on both
// lines.
constexpr char kUsage[] =
    "usage: %1$s OUT.swf [--size WxH] [--fps N] [--frames N] [--zlib|--lzma] [--loop]\n"
    "       %1$s --help | --version\n"
    "Writes a small Flash movie: a square crossing the stage, stopping at its end.\n"
    "  --size WxH   stage size in pixels (1..4000; default 320x240)\n"
    "  --fps N      frame rate (1..120)\n"
    "  --frames N   number of frames (1..10000)\n"
    "  --zlib       a compressed movie (CWS); --lzma: an LZMA-compressed one (ZWS)\n"
    "  --loop       the movie loops instead of stopping at its last frame\n"
    "  --help       print this help and end\n"
    "  --version    print the version and end\n";

// Usage errors exit with 2, unlike the 1 used when the file cannot be written.
int usageError(const char* program, const std::string& message) {
  std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", program, message.c_str(), program);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace lantern::swfgen;
  const char* program = "lanternslide-swfgen";
  // --help and --version anywhere answer at once; nothing is written.
  for (int i = 1; i < argc; ++i) {
    // This scan runs before any other check, so "OUT.swf --bogus --help" still prints help and
    // exits 0.
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::printf(kUsage, program);
      return 0;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("%s (Lanternslide) %s\n", program, lantern::kVersion);
      return 0;
    }
  }
  if (argc < 2) return usageError(program, "no output file given");
  // The output file must be the first argument; a known option found there gets a message about
  // argument order, not an "unknown option" one.
  if (argv[1][0] == '-') {
    const std::string a = argv[1];
    const bool known = a == "--size" || a == "--fps" || a == "--frames" || a == "--zlib" || a == "--lzma" || a == "--loop";
    return usageError(program, known ? "the output file comes before '" + a + "'" : "unknown option '" + a + "'");
  }
  SwfMovie m;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    const bool hasValue = i + 1 < argc;
    // The value is consumed only if sscanf reads both numbers. For "--size 640" it reads one, so
    // the chain falls through to the "needs a value" error.
    if (a == "--size" && hasValue && std::sscanf(argv[i + 1], "%dx%d", &m.width, &m.height) == 2) {
      ++i;
    } else if (a == "--fps" && hasValue) {
      // atoi gives 0 for non-numeric text, and the range check below then rejects that 0.
      m.frameRate = std::atoi(argv[++i]);
    } else if (a == "--frames" && hasValue) {
      m.frames = std::atoi(argv[++i]);
    } else if (a == "--zlib") {
      m.compression = SwfCompression::Zlib;
    } else if (a == "--lzma") {
      m.compression = SwfCompression::Lzma;
    } else if (a == "--loop") {
      m.stopAtEnd = false;
    } else if (a == "--size" || a == "--fps" || a == "--frames") {
      return usageError(program, "option '" + a + "' needs a value");
    } else {
      return usageError(program, "unknown option '" + a + "'");
    }
  }
  // Options are checked only after all are parsed, so a repeated option simply keeps its last
  // value.
  if (m.width < 1 || m.height < 1 || m.width > 4000 || m.height > 4000 || m.frameRate < 1 ||
      m.frameRate > 120 || m.frames < 1 || m.frames > 10000)
    return usageError(program, "size, fps or frames out of range");
  // The square is a quarter of the shorter side, but never under 4: 320x240 gives 60, and 10x10
  // gives 2, which is raised to 4.
  m.shapeSize = std::max(4, std::min(m.width, m.height) / 4);
  const auto bytes = writeSwf(m);
  std::ofstream out(argv[1], std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  // One check after the write covers both a file that failed to open and a write that failed.
  if (!out) {
    std::fprintf(stderr, "%s: cannot write %s\n", program, argv[1]);
    return 1;
  }
  return 0;
}
