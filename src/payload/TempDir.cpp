#include "payload/TempDir.h"

#include "payload/UserFolders.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string_view>
#include <system_error>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lantern::payload {
namespace {

// A process folder's name: "<pid>-<start time>-<6 random characters>".
struct ProcessDirName {
  pid_t pid = 0;
  unsigned long long startTime = 0;
};

std::optional<ProcessDirName> parseProcessDirName(std::string_view name) {
  const auto number = [&name](auto& out) {
    const auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), out);
    if (ec != std::errc() || end == name.data() || end == name.data() + name.size() || *end != '-') return false;
    name.remove_prefix(std::size_t(end - name.data()) + 1);
    return true;
  };
  ProcessDirName n;
  if (!number(n.pid) || n.pid <= 0 || !number(n.startTime)) return std::nullopt;
  const bool randomPart = name.size() == 6 && std::all_of(name.begin(), name.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0;
  });
  return randomPart ? std::optional(n) : std::nullopt;
}

// The process's start time in clock ticks after boot (field 22 of
// /proc/PID/stat); nullopt when it cannot be read.
std::optional<unsigned long long> startTimeOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(in, line)) return std::nullopt;
  const auto paren = line.rfind(')');  // the command name may hold spaces and ')'
  if (paren == std::string::npos) return std::nullopt;
  std::istringstream fields(line.substr(paren + 1));
  std::string field;
  for (int i = 3; i < 22; ++i) fields >> field;  // state (3) to itrealvalue (21)
  unsigned long long start = 0;
  if (!(fields >> start)) return std::nullopt;
  return start;
}

// True unless the process is known to be gone: no such pid, or the pid now
// belongs to a process started at another time.
bool processRuns(const ProcessDirName& n) {
  if (::kill(n.pid, 0) != 0 && errno == ESRCH) return false;
  const std::optional<unsigned long long> start = startTimeOf(n.pid);
  return !start || *start == n.startTime;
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

TempPlaces tempPlacesFromEnvironment() {
  TempPlaces places;
  if (std::string runtime = folderFromEnvironment("XDG_RUNTIME_DIR"); !runtime.empty())
    places.perUser.push_back(runtime + "/lanternslide");
  const std::string perUser = "/lanternslide-" + std::to_string(::geteuid());
  std::string tmp = folderFromEnvironment("TMPDIR");
  if (!tmp.empty() && tmp != "/tmp") places.perUser.push_back(tmp + perUser);
  places.perUser.push_back("/tmp" + perUser);
  places.fallbackRoot = tmp.empty() ? "/tmp" : tmp;
  return places;
}

std::string processDirPrefix() {
  const pid_t pid = ::getpid();
  return std::to_string(pid) + "-" + std::to_string(startTimeOf(pid).value_or(0)) + "-";
}

std::string makeProcessDir(const TempPlaces& places, std::vector<std::string>& refused) {
  std::string base;
  for (const std::string& dir : places.perUser) {
    try {
      ensurePrivateDir(dir);
      base = dir;
      break;
    } catch (const TempDirError& e) {
      refused.push_back(e.what());
    }
  }
  if (base.empty()) {
    // mkdtemp makes a new folder of ours, mode 0700, or fails: nobody can hold it beforehand.
    std::string pattern = places.fallbackRoot + "/lanternslide-" + std::to_string(::geteuid()) + "-XXXXXX";
    if (!::mkdtemp(pattern.data()))
      throw TempDirError("no temporary folder in " + places.fallbackRoot + ": " + std::strerror(errno));
    base = pattern;
  } else {
    removeStaleProcessDirs(base);
  }
  std::string dir = base + "/" + processDirPrefix() + "XXXXXX";
  if (!::mkdtemp(dir.data())) throw TempDirError("cannot create a folder in " + base + ": " + std::strerror(errno));
  return dir + "/";
}

int removeStaleProcessDirs(const std::string& base) {
  const int baseFd = ::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (baseFd < 0) return 0;
  DIR* d = ::fdopendir(baseFd);
  if (!d) {
    ::close(baseFd);
    return 0;
  }
  std::vector<std::string> stale;
  while (const dirent* e = ::readdir(d)) {
    const std::optional<ProcessDirName> name = parseProcessDirName(e->d_name);
    if (!name || processRuns(*name)) continue;
    struct stat st {};
    if (::fstatat(baseFd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISDIR(st.st_mode) && st.st_uid == ::geteuid()) stale.emplace_back(e->d_name);
  }
  ::closedir(d);
  for (const std::string& name : stale) removeTree(base + "/" + name);
  return int(stale.size());
}

void removeTree(const std::string& path) {
  // remove_all removes a link itself, never what it points to.
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
}

namespace {

std::mutex g_mutex;
std::string g_processDir;   // with trailing '/'; empty until made
std::string g_fallbackDir;  // the random folder that holds it, when no per-user folder could be had

}  // namespace

std::string GetTempDir() {
  const std::lock_guard lock(g_mutex);
  if (g_processDir.empty()) {
    const TempPlaces places = tempPlacesFromEnvironment();
    std::vector<std::string> refused;
    g_processDir = makeProcessDir(places, refused);
    for (const std::string& why : refused)
      std::fprintf(stderr, "lanternslide: temporary folder refused: %s\n", why.c_str());
    if (refused.size() == places.perUser.size()) {
      g_fallbackDir = g_processDir.substr(0, g_processDir.rfind('/', g_processDir.size() - 2));
      std::fprintf(stderr, "lanternslide: temporary files go to %s\n", g_processDir.c_str());
    }
  }
  return g_processDir;
}

void removeTempDir() {
  const std::lock_guard lock(g_mutex);
  if (g_processDir.empty()) return;
  removeTree(g_processDir.substr(0, g_processDir.size() - 1));
  if (!g_fallbackDir.empty()) ::rmdir(g_fallbackDir.c_str());
  g_processDir.clear();
  g_fallbackDir.clear();
}

}  // namespace lantern::payload
