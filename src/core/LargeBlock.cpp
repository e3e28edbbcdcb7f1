#include "core/LargeBlock.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <new>

namespace lantern {
namespace {

constexpr std::size_t kHugePage = std::size_t(2) << 20;

}  // namespace

void* allocateLargeBlock(std::size_t bytes) {
  bytes = std::max<std::size_t>(bytes, 1);
  void* p = nullptr;
  if (bytes >= 2 * kHugePage) {
    const std::size_t whole = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    p = std::aligned_alloc(kHugePage, whole);
    if (p) madvise(p, whole, MADV_HUGEPAGE);  // a hint: without it, small pages
  } else {
    p = std::malloc(bytes);
  }
  if (!p) throw std::bad_alloc();
  return p;
}

void releaseLargeBlock(void* p) noexcept { std::free(p); }

namespace {

std::size_t mappedLength(std::size_t bytes) {
  return (std::max<std::size_t>(bytes, 1) + kHugePage - 1) / kHugePage * kHugePage;
}

}  // namespace

void* mapZeroedBlock(std::size_t bytes) noexcept {
  const std::size_t length = mappedLength(bytes);
  if (length < bytes) return nullptr;
  // One huge page more than needed, so that the block can start on a
  // huge-page boundary; the ends that are not needed go back at once.
  void* whole = mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (whole == MAP_FAILED) return nullptr;
  auto* start = static_cast<unsigned char*>(whole);
  const std::size_t lead = (kHugePage - reinterpret_cast<std::uintptr_t>(start) % kHugePage) % kHugePage;
  if (lead) munmap(start, lead);
  munmap(start + lead + length, kHugePage - lead);
  madvise(start + lead, length, MADV_HUGEPAGE);  // a hint: without it, small pages
  return start + lead;
}

void unmapZeroedBlock(void* p, std::size_t bytes) noexcept {
  if (p) munmap(p, mappedLength(bytes));
}

bool wholeTouchedSinceMapped(const void* p, std::size_t bytes) noexcept {
  static const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
  if (bytes == 0) return true;
  const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(p) / page;
  const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(p) + bytes + page - 1) / page;
  // Pages in memory, the usual answer, are cheap to ask about.
  bool resident = true;
  unsigned char inMemory[256];
  for (std::uintptr_t at = first; at < end && resident;) {
    const std::size_t n = std::min<std::uintptr_t>(end - at, sizeof inMemory);
    if (mincore(reinterpret_cast<void*>(at * page), n * page, inMemory) != 0) return true;
    resident = std::all_of(inMemory, inMemory + n, [](unsigned char c) { return c & 1; });
    at += n;
  }
  if (resident) return true;
  // Else one 64-bit entry a page: bit 63 in memory, bit 62 swapped out.
  static const int pagemap = open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
  if (pagemap < 0) return true;
  std::uint64_t entries[64];
  for (std::uintptr_t at = first; at < end;) {
    const std::size_t n = std::min<std::uintptr_t>(end - at, std::size(entries));
    const ssize_t got = pread(pagemap, entries, n * sizeof entries[0], off_t(at * sizeof entries[0]));
    if (got != ssize_t(n * sizeof entries[0])) return true;
    for (std::size_t i = 0; i < n; ++i)
      if (!(entries[i] >> 62)) return false;
    at += n;
  }
  return true;
}

}  // namespace lantern
