// Writes a small saver for the real-window tests: the given engine followed by
// a payload with a 152 x 112 preview bitmap in four coloured quarters (top
// left FF0000, top right 00FF00, bottom left 0000FF, bottom right FFFF00), no
// items, and the background colour given as RRGGBB.
//
//   make_saver ENGINE OUT [--no-preview] [--back RRGGBB] [--title TEXT]
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "TestSaver.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: make_saver ENGINE OUT [--no-preview] [--back RRGGBB] [--title TEXT]\n");
    return 2;
  }
  lantern::testing::TestSaverOptions options;
  for (int i = 3; i < argc; ++i) {
    if (std::strcmp(argv[i], "--no-preview") == 0) {
      options.preview = false;
    } else if (std::strcmp(argv[i], "--back") == 0 && i + 1 < argc) {
      options.backColour = std::uint32_t(std::stoul(argv[++i], nullptr, 16));
    } else if (std::strcmp(argv[i], "--title") == 0 && i + 1 < argc) {
      options.title = argv[++i];
    } else {
      std::fprintf(stderr, "make_saver: unknown option %s\n", argv[i]);
      return 2;
    }
  }
  try {
    lantern::testing::writeTestSaver(argv[1], argv[2], options);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_saver: %s\n", e.what());
    return 1;
  }
  return 0;
}
