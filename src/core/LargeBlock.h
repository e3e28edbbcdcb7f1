#pragma once
// Large blocks of memory on the heap, uncleared. Blocks of a few megabytes
// and more (whole frames, a window of inflated bytes) are asked for in
// transparent huge pages, where the system gives them on request: the first
// touch of a 1080p picture then costs four page faults instead of two
// thousand, which on a virtual machine is most of the cost of a new block.
#include <cstddef>
#include <memory>

namespace lantern {

// Room for `bytes` bytes (at least one), uncleared; throws std::bad_alloc.
[[nodiscard]] void* allocateLargeBlock(std::size_t bytes);
void releaseLargeBlock(void* p) noexcept;

struct LargeBlockRelease {
  void operator()(void* p) const noexcept { releaseLargeBlock(p); }
};

// An array of `n` bytes from allocateLargeBlock.
using LargeBytes = std::unique_ptr<unsigned char[], LargeBlockRelease>;
[[nodiscard]] inline LargeBytes allocateLargeBytes(std::size_t n) {
  return LargeBytes(static_cast<unsigned char*>(allocateLargeBlock(n)));
}

}  // namespace lantern
