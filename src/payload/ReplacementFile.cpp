/*
 * Creates a temporary file beside a target, writes and reads it through its descriptor, and on
 * commit closes it and renames it over the target. Until commit succeeds, the destructor removes
 * the temporary, so an exception at any step leaves only whatever already had the target's name.
 * userFileMode reads the umask from the process status file instead of setting it.
 */
#include "payload/ReplacementFile.h"

#include <cerrno>
#include <fstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "payload/PayloadError.h"

namespace lantern::payload {

ReplacementFile::ReplacementFile(const std::string& target, unsigned mode) : target_(target) {
  const auto slash = target.rfind('/');
  // For "out/x.scr" the split gives dir "out/" and base "x.scr", so the template becomes
  // "out/.x.scr.XXXXXX"; a name without a slash stays in the current directory.
  const std::string dir = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  tempPath_ = dir + "." + base + ".XXXXXX";
  // mkostemp creates with O_EXCL: an existing name, a link among them, is never opened.
  fd_ = ::mkostemp(tempPath_.data(), O_CLOEXEC);
  if (fd_ < 0) throw PayloadError("cannot create a file beside " + target);
  ::fchmod(fd_, mode_t(mode & 0777));
}

ReplacementFile::~ReplacementFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!committed_) ::unlink(tempPath_.c_str());
}

void writeAll(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw PayloadError("write failed");
    data += n;
    size -= std::size_t(n);
  }
}

void ReplacementFile::write(const std::uint8_t* data, std::size_t size) { writeAll(fd_, data, size); }

void ReplacementFile::writeAt(std::int64_t offset, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::pwrite(fd_, data, size, off_t(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw PayloadError("write failed");
    data += n;
    size -= std::size_t(n);
    offset += n;
  }
}

std::size_t ReplacementFile::readAt(std::int64_t offset, std::uint8_t* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pread(fd_, data + done, size - done, off_t(offset) + off_t(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw PayloadError("read failed");
    // Zero bytes means end of file, so the count returned can be less than size.
    if (n == 0) break;
    done += std::size_t(n);
  }
  return done;
}

void ReplacementFile::commit() {
  const int fd = fd_;
  // fd_ is cleared first so the destructor does not close the descriptor again when close or
  // rename throws.
  fd_ = -1;
  if (::close(fd) != 0) throw PayloadError("closing " + tempPath_ + " failed");
  if (::rename(tempPath_.c_str(), target_.c_str()) != 0) throw PayloadError("cannot replace " + target_);
  committed_ = true;
}

unsigned userFileMode() {
  // The kernel tells the umask without changing it (umask() would, for a
  // moment, for every thread).
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("Umask:", 0) == 0) return 0666u & ~unsigned(std::stoul(line.substr(6), nullptr, 8));
  return 0644;
}

}  // namespace lantern::payload
