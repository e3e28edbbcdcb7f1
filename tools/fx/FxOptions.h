#pragma once
// Command line of lanternslide-fx. Options are rows of one table (name,
// argument, help, how the value is stored), so a new option is one row.
#include <optional>
#include <string>
#include <vector>

#include "core/Rect.h"

namespace lantern::fx {

struct FxOptions {
  int effect = 1;
  std::optional<Size> size;  // from --size, else the --new picture's size
  int frames = 32;
  int interval = 9;
  unsigned long long seed = 1;
  std::string oldFile, newFile;
  bool log = false;
  std::string pngDir;
  bool bench = false;
  bool paced = false;  // --bench at the real frame pace
  std::string galleryDir;  // --gallery: every effect as a GIF, and a contact sheet
  bool list = false;       // --list: every effect with its family and row
  bool checksums = false;  // --checksums: the pinned checksum table of every effect
  bool help = false;
  bool version = false;
};

struct ParseResult {
  FxOptions options;
  std::string error;  // empty when the command line was good
};

[[nodiscard]] ParseResult parseFxOptions(const std::vector<std::string>& args);
[[nodiscard]] std::string fxUsage();

}  // namespace lantern::fx
