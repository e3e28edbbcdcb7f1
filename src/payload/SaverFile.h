#pragma once
// A saver file opened for reading payload data: its length taken once, reads
// at absolute positions that either deliver every byte asked for or throw
// PayloadError. Only regular files open (a FIFO or device would block or
// never end).
#include <cstdint>
#include <span>
#include <string>

namespace lantern::payload {

class SaverFile {
 public:
  // Throws PayloadOpenError when the file cannot be opened or is no regular file.
  explicit SaverFile(const std::string& path);
  ~SaverFile();
  SaverFile(const SaverFile&) = delete;
  SaverFile& operator=(const SaverFile&) = delete;

  [[nodiscard]] std::int64_t length() const { return length_; }
  [[nodiscard]] int fd() const { return fd_; }
  // Fills `out` from `position`; throws PayloadError when the range is not
  // inside the file or the read fails.
  void readAt(std::int64_t position, std::span<std::uint8_t> out) const;

 private:
  int fd_ = -1;
  std::int64_t length_ = 0;
};

}  // namespace lantern::payload
