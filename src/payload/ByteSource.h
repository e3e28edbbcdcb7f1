#pragma once
// The bytes of one payload entry (or of a whole file) read where they lie,
// without a copy on disk: what the picture decoders read.
//
//   FileBytes      a range of a regular file read with pread: a stored
//                  entry's range of the saver file, or a user's file whole.
//   InflatedBytes  a compressed entry, inflated only as far as the reader
//                  has asked; at most its raw size (fewer when the stored
//                  bytes end first) and never more than the budget's cap: a
//                  read past the cap of an entry that goes on fails. Memory
//                  holds a window of the inflated bytes (a whole entry when
//                  it fits): a reader that goes back behind the window makes
//                  the stream start again, so a stream that claims gigabytes
//                  costs a window, whatever it holds. A reader that says it
//                  reads forward (a JPEG's) costs a small one.
//
// Reads are by position. A source is used by one thread at a time.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/LargeBlock.h"
#include "payload/EntrySource.h"
#include "payload/Extract.h"
#include "payload/SaverFile.h"

namespace lantern::payload {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Copies the bytes from `position` into out and answers how many: fewer
  // than asked only where the source ends. Throws PayloadError when the
  // bytes cannot be had (a failed read, a damaged stream, over the cap, a
  // cancelled load).
  virtual std::size_t readAt(std::int64_t position, std::span<std::uint8_t> out) = 0;
  // True when the source holds at least n bytes; a stream inflates only
  // that far.
  virtual bool holds(std::int64_t n) = 0;
  // The number of bytes; a stream is inflated to its end to tell.
  virtual std::int64_t size() = 0;
  // The number of bytes as far as it is known without reading more: exact
  // for a file and for a stream read to its end, else what the entry claims
  // (its raw size, at most the cap). For readers that ask for the size
  // before they read, so that a stream is not inflated for the asking.
  [[nodiscard]] virtual std::int64_t claimedSize() const = 0;
  // What errors name: the file's path, or the entry's place.
  [[nodiscard]] virtual const std::string& name() const = 0;
  // While set, a source that works between reads (inflating) looks at
  // `cancel` as it goes and fails once it is set; null stops looking.
  virtual void watch(const std::atomic<bool>* cancel) { (void)cancel; }
  // From here on the reader reads forward, never further back than its
  // last read: a source that keeps what was read, for readers that go
  // back, may keep little. Reading back still works, only slower.
  virtual void readsForward() {}
};

class FileBytes final : public ByteSource {
 public:
  // A whole regular file; throws PayloadOpenError when it cannot be opened.
  explicit FileBytes(const std::string& path);
  // `length` bytes from `position`; throws PayloadError when they are not
  // inside the file.
  FileBytes(const std::string& path, std::int64_t position, std::int64_t length);

  std::size_t readAt(std::int64_t position, std::span<std::uint8_t> out) override;
  bool holds(std::int64_t n) override { return n <= length_; }
  std::int64_t size() override { return length_; }
  [[nodiscard]] std::int64_t claimedSize() const override { return length_; }
  [[nodiscard]] const std::string& name() const override { return name_; }

 private:
  SaverFile file_;
  std::int64_t start_ = 0;
  std::int64_t length_ = 0;
  std::string name_;
};

class InflatedBytes final : public ByteSource {
 public:
  static constexpr std::int64_t kDefaultWindow = std::int64_t(32) << 20;
  // Throws PayloadError when the stored bytes are not inside the file.
  InflatedBytes(const std::string& exePath, const EntrySource& source, std::int64_t cap,
                std::int64_t window = kDefaultWindow);
  ~InflatedBytes() override;
  InflatedBytes(const InflatedBytes&) = delete;
  InflatedBytes& operator=(const InflatedBytes&) = delete;

  std::size_t readAt(std::int64_t position, std::span<std::uint8_t> out) override;
  bool holds(std::int64_t n) override;
  std::int64_t size() override;
  [[nodiscard]] std::int64_t claimedSize() const override {
    return ended_ ? produced() : std::min(source_.rawSize, cap_);
  }
  [[nodiscard]] const std::string& name() const override { return name_; }
  void watch(const std::atomic<bool>* cancel) override { cancel_ = cancel; }
  // The window shrinks to kForwardWindow.
  void readsForward() override;
  static constexpr std::int64_t kForwardWindow = std::int64_t(1) << 20;

  // The inflated bytes held in memory.
  [[nodiscard]] std::int64_t held() const { return held_; }

 private:
  struct Stream;
  [[nodiscard]] std::int64_t produced() const { return base_ + held_; }
  // Inflates until `n` bytes were produced or the entry ends, keeping the
  // bytes from `keepFrom` on.
  void inflateTo(std::int64_t n, std::int64_t keepFrom);
  // Room in the window for n bytes.
  void makeRoom(std::int64_t n);
  std::size_t readWindow(std::int64_t position, std::span<std::uint8_t> out);
  void restart();
  [[noreturn]] void fail(const std::string& why);

  SaverFile exe_;
  EntrySource source_;
  std::int64_t cap_;
  std::int64_t window_;
  const std::atomic<bool>* cancel_ = nullptr;
  std::unique_ptr<Stream> stream_;
  std::vector<std::uint8_t> in_;
  std::int64_t readSoFar_ = 0;
  std::int64_t base_ = 0;  // the position of out_'s first byte
  LargeBytes out_;         // the window: held_ bytes of capacity_
  std::int64_t held_ = 0;
  std::int64_t capacity_ = 0;
  bool ended_ = false;
  bool overCap_ = false;  // the entry goes on past the cap: reads beyond it fail
  bool failed_ = false;
  std::string name_;
};

// Opens an entry for reading where it lies, tracing as ExtractToFile does:
// "Loading from compressed stream, ..." or "Loading from file, ...". A
// compressed entry inflates under budget.cap. Answers null when the entry
// cannot be read ("Baga :(" traced for a compressed one), as ExtractToFile
// answers a failure; a later failure of a compressed entry's stream traces
// "Baga :(" then.
[[nodiscard]] std::unique_ptr<ByteSource> openEntryBytes(const std::string& exePath, const EntrySource& source,
                                                         const ExtractBudget& budget = {});

}  // namespace lantern::payload
