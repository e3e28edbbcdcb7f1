#pragma once
// The copier of plain entries: `count` bytes from a saver file, starting at
// `position`, appended to the file open as `to`, in blocks of kCopyBlockSize
// bytes (the last one shorter; none when count is 0). Kernel copies each
// block inside the kernel and falls back to Buffered (one block of memory)
// where the file systems cannot; both give the same bytes. Answers the number
// of blocks; throws PayloadError when a read or write fails.
#include <cstdint>

#include "payload/SaverFile.h"

namespace lantern::payload {

inline constexpr std::int64_t kCopyBlockSize = 524288;

enum class BlockCopy { Kernel, Buffered };

std::int64_t copyBlocks(const SaverFile& from, std::int64_t position, int to, std::int64_t count, BlockCopy how,
                        const std::atomic<bool>* cancel = nullptr);

}  // namespace lantern::payload
