#pragma once
// Everything a saver running inside a test writes goes below a folder of the
// test's own: the private run folder holding its temp files
// (XDG_RUNTIME_DIR), its settings (XDG_CONFIG_HOME), and a stand-in engine
// file to build savers from. The payload's temp folder starts afresh under
// the new run folder and is removed, with the rest, when the home goes.
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "ScratchFolder.h"
#include "payload/TempDir.h"

namespace lantern::testing {

class SaverHome {
 public:
  explicit SaverHome(const std::string& prefix) : folder_(prefix) {
    std::filesystem::create_directories(run());
    std::filesystem::permissions(run(), std::filesystem::perms::owner_all);
    ::setenv("XDG_RUNTIME_DIR", run().c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (path() / "config").c_str(), 1);
    payload::removeTempDir();
    folder_.write("engine", std::string(1000, 'E'));
  }
  ~SaverHome() { payload::removeTempDir(); }
  SaverHome(const SaverHome&) = delete;
  SaverHome& operator=(const SaverHome&) = delete;

  [[nodiscard]] const std::filesystem::path& path() const { return folder_.path(); }
  [[nodiscard]] std::filesystem::path run() const { return path() / "run"; }
  [[nodiscard]] std::filesystem::path engine() const { return path() / "engine"; }

  // The names of the files left below the run folder, sorted.
  [[nodiscard]] std::vector<std::string> tempFiles() const {
    std::vector<std::string> names;
    for (const auto& f : std::filesystem::recursive_directory_iterator(run()))
      if (f.is_regular_file()) names.push_back(f.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  ScratchFolder folder_;
};

}  // namespace lantern::testing
