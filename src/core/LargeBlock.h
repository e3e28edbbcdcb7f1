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

// Room for `bytes` bytes (at least one) of zeros, mapped fresh from the
// system, in huge pages where given: nothing is cleared by hand, and pages
// never written cost no memory. nullptr when the system has no room.
// Released with the same size.
[[nodiscard]] void* mapZeroedBlock(std::size_t bytes) noexcept;
void unmapZeroedBlock(void* p, std::size_t bytes) noexcept;
// Whether every page of the bytes [p, p + bytes) of such a block has been
// touched since it was mapped (is in memory or swapped out): reading them
// then costs no memory. Where pages were not all touched, nothing may have
// been written there (the system fills in huge pages, and a neighbour or
// two, around what is touched). true when the system cannot tell.
[[nodiscard]] bool wholeTouchedSinceMapped(const void* p, std::size_t bytes) noexcept;

struct LargeBlockRelease {
  void operator()(void* p) const noexcept { releaseLargeBlock(p); }
};

// An array of `n` bytes from allocateLargeBlock.
using LargeBytes = std::unique_ptr<unsigned char[], LargeBlockRelease>;
[[nodiscard]] inline LargeBytes allocateLargeBytes(std::size_t n) {
  return LargeBytes(static_cast<unsigned char*>(allocateLargeBlock(n)));
}

}  // namespace lantern
