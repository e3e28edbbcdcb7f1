/*
 * Checks a saver name, works out the user's saver folder from the environment, and opens the named
 * saver for running only after both the folder and the file pass ownership and permission checks.
 * openSaver builds the path first so that every refusal can name it. It then rejects a bad name,
 * opens and checks the folder by descriptor, and opens the file relative to that descriptor
 * without following a link before checking it the same way. On success the caller owns an O_PATH
 * descriptor; on any failure problem holds the reason and fd stays -1.
 */
#include "UserSaver.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace lantern::launch {

std::string nameProblem(std::string_view name) {
  if (name.empty()) return "no saver name";
  if (name == "." || name == "..") return "\"" + std::string(name) + "\" is not a saver name";
  if (name.front() == '-') return "a saver name does not start with '-'";
  // The name on disk is kSaverPrefix plus the name, so the limit applies to the sum: with the
  // 13-byte prefix and a NAME_MAX of 255, names of up to 242 bytes pass.
  if (name.size() + kSaverPrefix.size() > NAME_MAX) return "the saver name is too long";
  for (char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '/') return "a saver name has no '/'";
    // Bytes are compared as unsigned, so every byte of 0x80 and above is refused instead of being
    // read as a negative char; space, tabs, control bytes and DEL are refused too.
    if (u <= 0x20 || u >= 0x7f) return "a saver name has only printable characters and no spaces";
  }
  return {};
}

std::string saversFolder(const char* home, const char* xdgDataHome) {
  std::string data;
  // Only an absolute XDG_DATA_HOME is used. A relative one falls back to HOME, and a missing or
  // relative HOME gives an empty result.
  if (xdgDataHome && *xdgDataHome == '/') data = xdgDataHome;
  else if (home && *home == '/') data = std::string(home) + "/.local/share";
  else return {};
  return data + "/lanternslide/savers";
}

std::string statusProblem(const struct stat& st, uid_t uid, bool folder) {
  if (folder ? !S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode)) return folder ? "not a folder" : "not a regular file";
  if (st.st_uid != uid) return "not owned by the user who runs it";
  if (st.st_mode & (S_IWGRP | S_IWOTH)) return "writable by others";
  return {};
}

OpenedSaver openSaver(const std::string& folder, std::string_view name, uid_t uid) {
  OpenedSaver s;
  s.path = folder + "/" + std::string(kSaverPrefix) + std::string(name);
  if (std::string p = nameProblem(name); !p.empty()) {
    s.problem = p;
    return s;
  }
  // The file is looked up in the folder that was checked, and run through
  // the descriptor that was checked: neither can be swapped in between.
  const int dir = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  struct stat st{};
  if (dir < 0 || ::fstat(dir, &st) != 0) {
    s.problem = folder + ": " + std::strerror(errno);
    if (dir >= 0) ::close(dir);
    return s;
  }
  if (std::string p = statusProblem(st, uid, true); !p.empty()) {
    s.problem = folder + ": " + p;
    ::close(dir);
    return s;
  }
  const std::string file = std::string(kSaverPrefix) + std::string(name);
  const int fd = ::openat(dir, file.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  // errno is saved before close, which may overwrite it, so the message reports why openat failed.
  const int openError = errno;
  ::close(dir);
  if (fd < 0) {
    s.problem = s.path + ": " + (openError == ENOENT ? "no such saver (lanternslide-pack --install puts it there)"
                                                     : std::strerror(openError));
    return s;
  }
  if (::fstat(fd, &st) != 0) {
    s.problem = s.path + ": " + std::strerror(errno);
    ::close(fd);
    return s;
  }
  if (std::string p = statusProblem(st, uid, false); !p.empty()) {
    s.problem = s.path + ": " + p;
    ::close(fd);
    return s;
  }
  s.fd = fd;
  return s;
}

}  // namespace lantern::launch
