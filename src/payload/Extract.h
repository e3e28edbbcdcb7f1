#pragma once
// Writing one payload entry to a file (ExtractToFile).
//
// Plain entries are copied in blocks of kCopyBlockSize bytes (a raw size of 0
// copies from the position to the end of the saver file). Compressed entries
// are inflated as a stream: at most rawSize bytes, fewer when the stored
// bytes end first; memory stays at a few fixed buffers whatever the sizes
// claim.
//
// The output is first written to a new file beside the target (created
// exclusively, mode 0600 unless asked otherwise, never through a link) and renamed over the target
// only when the whole entry was written. A failed call therefore leaves no
// file of its own and an older file of the same name as it was. Failures are
// not raised: a compressed entry traces "Baga :(", a plain one nothing; the
// result says what happened for callers and tests that care.
//
// Disk use is bounded: an entry is written only up to the smaller of the
// budget's cap and the free space of the output's file system less a
// margin. An entry that needs more fails like a damaged one (a plain entry
// before anything is written, a compressed one as soon as its output would
// pass the limit), so a stream that claims gigabytes cannot fill the disk.
#include <atomic>
#include <cstdint>
#include <string>

#include "payload/BlockCopy.h"
#include "payload/EntrySource.h"

namespace lantern::payload {

struct ExtractBudget {
  static constexpr std::int64_t kDefaultCap = std::int64_t(4) << 30;
  static constexpr std::int64_t kDefaultFreeMargin = std::int64_t(64) << 20;
  std::int64_t cap = kDefaultCap;                // bytes one entry may take
  std::int64_t freeMargin = kDefaultFreeMargin;  // bytes left free on the file system
};

struct ExtractResult {
  bool ok = false;
  std::int64_t bytesWritten = 0;
  std::int64_t blocks = 0;  // blocks copied (plain entries)
};

// With `cancel` given, the copy stops between blocks once it is set, like a
// failed one (the show is ending). `fileMode` is the new file's mode: private
// to the user by default (the engine's temporary files); a tool writing the
// user's own files passes 0666 & ~umask.
ExtractResult ExtractToFile(const std::string& exePath, const std::string& outPath, const EntrySource& source,
                            const ExtractBudget& budget = {}, const std::atomic<bool>* cancel = nullptr,
                            unsigned fileMode = 0600);

// The bytes an entry written to outPath may take under the budget.
[[nodiscard]] std::int64_t extractionLimit(const std::string& outPath, const ExtractBudget& budget);

}  // namespace lantern::payload
