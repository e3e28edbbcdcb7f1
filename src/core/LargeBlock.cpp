#include "core/LargeBlock.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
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

}  // namespace lantern
