/*
 * Opens a saver read-only, accepts only regular files, records their length, and serves positioned
 * reads that must lie wholly inside that length.
 */
#include "payload/SaverFile.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "payload/PayloadError.h"

namespace lantern::payload {

SaverFile::SaverFile(const std::string& path) {
  // O_NONBLOCK keeps a FIFO from blocking the open; it is refused below.
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd_ < 0) throw PayloadOpenError("cannot open " + path + ": " + std::strerror(errno));
  struct stat st {};
  if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd_);
    fd_ = -1;
    throw PayloadOpenError(path + " is not a regular file");
  }
  length_ = st.st_size;
}

SaverFile::~SaverFile() {
  if (fd_ >= 0) ::close(fd_);
}

void SaverFile::readAt(std::int64_t position, std::span<std::uint8_t> out) const {
  const auto size = static_cast<std::int64_t>(out.size());
  // The check is written as size > length_ - position so that position + size cannot overflow; a
  // zero-size read at exactly length_ passes.
  if (position < 0 || position > length_ || size > length_ - position)
    throw PayloadError("read of " + std::to_string(size) + " bytes at " + std::to_string(position) +
                       " is outside the file of " + std::to_string(length_) + " bytes");
  std::size_t done = 0;
  while (done < out.size()) {
    const ssize_t n = ::pread(fd_, out.data() + done, out.size() - done, position + std::int64_t(done));
    if (n < 0 && errno == EINTR) continue;
    // The range was checked against the length taken at open, so an early zero return is a
    // failure, not a short read.
    if (n <= 0) throw PayloadError("read failed at " + std::to_string(position + std::int64_t(done)));
    done += std::size_t(n);
  }
}

}  // namespace lantern::payload
