/*
 * Names, creates and removes the temporary files a writer fills beside its target.
 * createBesideFile makes one from besidePattern with mkostemp and locks it at once.
 * removeLeftovers lists the folder and keeps only names isBesideName accepts, then deletes those
 * that are old enough and whose lock it can take. The lock is the rule both sides keep: a writer
 * holds it while it works, so a file whose lock is free has no writer.
 */
#include "payload/LeftoverFiles.h"

#include <cerrno>
#include <ctime>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lantern::payload {
namespace {

// ".partial-" and mkostemp's six random letters and digits: a user's own
// file beside the saver ("my-saver.backup") never has this shape.
constexpr std::string_view kMark = ".partial-";
constexpr std::string_view kRandom = "XXXXXX";

// ASCII letters and digits are the only characters accepted in place of the six X's; any other
// byte makes isBesideName refuse the name.
bool isPatternChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Closes a descriptor on every path out.
struct Fd {
  int fd;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

std::string besidePattern(const std::filesystem::path& target) {
  return target.string() + std::string(kMark) + std::string(kRandom);
}

bool isBesideName(std::string_view name, std::string_view targetName) {
  // The exact length is checked first: for the target "a.scr" only names of 5 + 9 + 6 = 20
  // characters can pass, and an empty target name matches nothing.
  if (targetName.empty() || name.size() != targetName.size() + kMark.size() + kRandom.size()) return false;
  if (name.substr(0, targetName.size()) != targetName || name.substr(targetName.size(), kMark.size()) != kMark)
    return false;
  for (const char c : name.substr(targetName.size() + kMark.size()))
    if (!isPatternChar(c)) return false;
  return true;
}

int createBesideFile(const std::filesystem::path& target, std::string& path) {
  path = besidePattern(target);
  const int fd = ::mkostemp(path.data(), O_CLOEXEC);
  if (fd < 0) return -1;
  // Nothing else has the file yet: the lock is taken at once.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // errno is saved across unlink and close, which may change it, so the caller sees the flock
    // failure.
    const int e = errno;
    ::unlink(path.c_str());
    ::close(fd);
    errno = e;
    return -1;
  }
  return fd;
}

std::vector<std::string> removeLeftovers(const std::filesystem::path& target, std::chrono::seconds minAge) {
  std::vector<std::string> removed;
  const std::string targetName = target.filename().string();
  const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
  Fd dir{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (dir.fd < 0) return removed;
  // The listing gets its own duplicated descriptor, so closedir leaves dir.fd open for the openat
  // and unlinkat calls below.
  DIR* listing = ::fdopendir(::dup(dir.fd));
  if (!listing) return removed;
  std::vector<std::string> names;
  while (const dirent* e = ::readdir(listing))
    if (isBesideName(e->d_name, targetName)) names.emplace_back(e->d_name);
  ::closedir(listing);

  const std::time_t now = std::time(nullptr);
  for (const std::string& name : names) {
    Fd f{::openat(dir.fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
    if (f.fd < 0) continue;
    struct stat st {};
    // Only regular files owned by this effective user are considered; O_NOFOLLOW already refuses a
    // final symbolic link at open.
    if (::fstat(f.fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
    // The age is compared in whole seconds: with minAge 60, a file last written 30 seconds ago
    // stays.
    if (now - st.st_mtime < minAge.count()) continue;
    // A writer still at work holds the lock.
    if (::flock(f.fd, LOCK_EX | LOCK_NB) != 0) continue;
    // The file is unlinked while this call still holds its lock, which is released only when f
    // closes.
    if (::unlinkat(dir.fd, name.c_str(), 0) == 0) removed.push_back(name);
  }
  return removed;
}

}  // namespace lantern::payload
