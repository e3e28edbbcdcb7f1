/*
 * Makes one scratch folder for the process on first use, gives every input file a name inside it,
 * and removes the folder and its contents when static objects are destroyed at exit. isolateRuns
 * and writeInput both go through scratchDir, so either may be called first.
 */
#include "FuzzFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace lantern::fuzz {
namespace {

struct Scratch {
  std::string path;
  Scratch() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "ls-fuzz-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) throw std::runtime_error("cannot make a scratch folder");
    path = tmpl + "/";
  }
  ~Scratch() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

}  // namespace

const std::string& scratchDir() {
  // A function-local static, so mkdtemp runs only on the first call; if the constructor throws,
  // the next call tries again.
  static const Scratch scratch;
  return scratch.path;
}

void isolateRuns() {
  ::setenv("XDG_RUNTIME_DIR", scratchDir().c_str(), 1);
  ::unsetenv("LANTERNSLIDE_TRACE");
}

std::string writeInput(const std::string& name, const std::uint8_t* data, std::size_t size) {
  const std::string path = scratchDir() + name;
  // O_TRUNC lets each run's input replace the previous one under the same name instead of leaving
  // old bytes past the new end.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) throw std::runtime_error("cannot write " + path);
  // write may store fewer bytes than asked, so this loops until all are written; a zero or
  // negative result closes the file and throws.
  for (std::size_t done = 0; done < size;) {
    const ssize_t n = ::write(fd, data + done, size - done);
    if (n <= 0) {
      ::close(fd);
      throw std::runtime_error("cannot write " + path);
    }
    done += std::size_t(n);
  }
  ::close(fd);
  return path;
}

}  // namespace lantern::fuzz
