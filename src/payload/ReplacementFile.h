#pragma once
// A new file beside a target that becomes the target on commit() and is
// removed otherwise, so a failure midway leaves an older file of the same
// name as it was and no partial file behind. Created exclusively, never
// through a link; its mode is given (the engine's own files are private to
// the user). Failures throw PayloadError.
#include <cstddef>
#include <cstdint>
#include <string>

namespace lantern::payload {

class ReplacementFile {
 public:
  ReplacementFile(const std::string& target, unsigned mode);
  ~ReplacementFile();
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  [[nodiscard]] int fd() const { return fd_; }
  [[nodiscard]] const std::string& target() const { return target_; }
  // At the end of what is written so far.
  void write(const std::uint8_t* data, std::size_t size);
  // At `offset` (the file grows as needed; a gap reads as zeros).
  void writeAt(std::int64_t offset, const std::uint8_t* data, std::size_t size);
  // Up to size bytes at offset; fewer past the end.
  std::size_t readAt(std::int64_t offset, std::uint8_t* data, std::size_t size);
  // rename replaces whatever has the target's name, a link included, without
  // following it.
  void commit();

 private:
  std::string target_;
  std::string tempPath_;
  int fd_ = -1;
  bool committed_ = false;
};

// Writes all of data at fd's position; PayloadError when it cannot.
void writeAll(int fd, const std::uint8_t* data, std::size_t size);

// The mode of a file the user keeps: 0666 less the process's umask.
[[nodiscard]] unsigned userFileMode();

}  // namespace lantern::payload
