// Writes a small Flash movie: a square crossing the stage, stopping at the end.
//   lanternslide-swfgen OUT.swf [--size WxH] [--fps N] [--frames N] [--zlib|--lzma] [--loop]
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "SwfWriter.h"

int main(int argc, char** argv) {
  using namespace lantern::swfgen;
  if (argc < 2 || std::strcmp(argv[1], "--help") == 0) {
    std::fprintf(stderr,
                 "usage: %s OUT.swf [--size WxH] [--fps N] [--frames N] [--zlib|--lzma] [--loop]\n",
                 argv[0]);
    return argc < 2 ? 2 : 0;
  }
  SwfMovie m;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    const bool hasValue = i + 1 < argc;
    if (a == "--size" && hasValue && std::sscanf(argv[i + 1], "%dx%d", &m.width, &m.height) == 2) {
      ++i;
    } else if (a == "--fps" && hasValue) {
      m.frameRate = std::atoi(argv[++i]);
    } else if (a == "--frames" && hasValue) {
      m.frames = std::atoi(argv[++i]);
    } else if (a == "--zlib") {
      m.compression = SwfCompression::Zlib;
    } else if (a == "--lzma") {
      m.compression = SwfCompression::Lzma;
    } else if (a == "--loop") {
      m.stopAtEnd = false;
    } else {
      std::fprintf(stderr, "unknown option %s\n", a.c_str());
      return 2;
    }
  }
  if (m.width < 1 || m.height < 1 || m.width > 4000 || m.height > 4000 || m.frameRate < 1 ||
      m.frameRate > 120 || m.frames < 1 || m.frames > 10000) {
    std::fprintf(stderr, "size, fps or frames out of range\n");
    return 2;
  }
  m.shapeSize = std::max(4, std::min(m.width, m.height) / 4);
  const auto bytes = writeSwf(m);
  std::ofstream out(argv[1], std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return out ? 0 : 1;
}
