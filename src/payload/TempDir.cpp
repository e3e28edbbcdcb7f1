#include "payload/TempDir.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lantern::payload {
namespace {

std::string envDir(const char* name) {
  const char* v = std::getenv(name);
  if (!v || v[0] != '/') return {};  // relative values are ignored, as XDG asks
  std::string s(v);
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

std::string homeDir() {
  std::string h = envDir("HOME");
  if (!h.empty()) return h;
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return {};
}

}  // namespace

void ensurePrivateDir(const std::string& path) {
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
    throw TempDirError("cannot create " + path + ": " + std::strerror(errno));
  // Check the folder itself, through a descriptor that refuses links, so the
  // checks and the chmod apply to the same object.
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) throw TempDirError(path + " is not a directory of its own (" + std::strerror(errno) + ")");
  struct stat st {};
  const bool ok = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
  if (ok && (st.st_mode & 077) != 0 && ::fchmod(fd, 0700) != 0) {
    ::close(fd);
    throw TempDirError("cannot make " + path + " private: " + std::strerror(errno));
  }
  ::close(fd);
  if (!ok) throw TempDirError(path + " belongs to another user");
}

std::string GetTempDir() {
  // Candidates in order; one that cannot be made private (a missing runtime
  // folder, another user's folder) gives way to the next.
  std::vector<std::string> candidates;
  if (std::string runtime = envDir("XDG_RUNTIME_DIR"); !runtime.empty()) candidates.push_back(runtime + "/lanternslide");
  const std::string perUser = "/lanternslide-" + std::to_string(::geteuid());
  if (std::string tmp = envDir("TMPDIR"); !tmp.empty() && tmp != "/tmp") candidates.push_back(tmp + perUser);
  candidates.push_back("/tmp" + perUser);
  std::string reasons;
  for (const std::string& dir : candidates) {
    try {
      ensurePrivateDir(dir);
      return dir + "/";
    } catch (const TempDirError& e) {
      reasons += reasons.empty() ? e.what() : std::string("; ") + e.what();
    }
  }
  throw TempDirError("no private temporary folder: " + reasons);
}

std::string GetWindowsDir() {
  std::string data = envDir("XDG_DATA_HOME");
  if (data.empty()) data = homeDir() + "/.local/share";
  return data + "/lanternslide";
}

}  // namespace lantern::payload
