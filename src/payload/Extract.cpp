/*
 * Writes one payload entry to a file. ExtractToFile first has extractionLimit bound the bytes
 * written by the budget's cap and the free space beside the target. It then picks copyPlain for a
 * stored range or inflateEntry for a zlib stream. Both write through a ReplacementFile and commit
 * it only after the last byte. Any exception skips the commit, and ExtractToFile turns it into
 * ExtractResult{}, whose ok is never set.
 */
#include "payload/Extract.h"

#include <cerrno>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <zlib.h>

#include "core/Trace.h"
#include "payload/BlockCopy.h"
#include "payload/PayloadError.h"
#include "payload/ReplacementFile.h"
#include "payload/SaverFile.h"

namespace lantern::payload {
namespace {

constexpr std::size_t kInflateBufferSize = 256 * 1024;

void requireInside(const SaverFile& exe, std::int64_t position, std::int64_t size) {
  if (position < 0 || size < 0 || position > exe.length() || size > exe.length() - position)
    throw PayloadError("entry of " + std::to_string(size) + " bytes at " + std::to_string(position) +
                       " is outside the file");
}

}  // namespace

namespace {

// Copies one block inside the kernel. False when the file systems do not
// support it (nothing copied then); throws when the copy fails midway.
bool copyBlockInKernel(int from, std::int64_t position, int to, std::size_t n) {
  // The source offset advances through in. A null output offset makes each copy append at the
  // current file position of to.
  loff_t in = position;
  std::size_t done = 0;
  while (done < n) {
    const ssize_t got = ::copy_file_range(from, &in, to, nullptr, n - done, 0);
    if (got < 0 && errno == EINTR) continue;
    // These errors mean the file systems cannot copy inside the kernel. They are honoured only
    // before any byte has moved, so falling back never writes part of a block twice. A zero
    // return, the end of the source, throws.
    if (got < 0 && done == 0 && (errno == ENOSYS || errno == EXDEV || errno == EINVAL || errno == EOPNOTSUPP))
      return false;
    if (got <= 0) throw PayloadError("copy failed at " + std::to_string(in));
    done += std::size_t(got);
  }
  return true;
}

void checkCancel(const std::atomic<bool>* cancel) {
  if (cancel && cancel->load(std::memory_order_relaxed)) throw PayloadError("extraction cancelled");
}

}  // namespace

std::int64_t copyBlocks(const SaverFile& from, std::int64_t position, int to, std::int64_t count, BlockCopy how,
                        const std::atomic<bool>* cancel) {
  bool inKernel = how == BlockCopy::Kernel;
  std::vector<std::uint8_t> block;  // only when copying through memory
  std::int64_t blocks = 0;
  // Once a block falls back to memory, && keeps copyBlockInKernel from being tried again. Example:
  // 1,200,000 bytes go as blocks of 524288, 524288 and 151424, three in all; a count of 0 gives
  // none.
  for (std::int64_t done = 0; done < count; ++blocks) {
    checkCancel(cancel);
    const auto n = std::size_t(std::min<std::int64_t>(kCopyBlockSize, count - done));
    inKernel = inKernel && copyBlockInKernel(from.fd(), position + done, to, n);
    if (!inKernel) {
      // Allocated at the first fallback only; later resizes keep the same size.
      block.resize(std::size_t(kCopyBlockSize));
      from.readAt(position + done, {block.data(), n});
      writeAll(to, block.data(), n);
    }
    done += std::int64_t(n);
  }
  return blocks;
}

namespace {

[[noreturn]] void overBudget(std::int64_t limit) {
  throw PayloadError("the entry needs more than the " + std::to_string(limit) + " bytes it may take on disk");
}

ExtractResult copyPlain(const std::string& exePath, const std::string& outPath, const EntrySource& src,
                        std::int64_t limit, const std::atomic<bool>* cancel, unsigned fileMode) {
  const SaverFile exe(exePath);
  // A raw size of 0 means up to the end of the file. A position past the end gives a negative
  // count, which requireInside rejects.
  const std::int64_t count = src.rawSize == 0 ? exe.length() - src.position : src.rawSize;
  requireInside(exe, src.position, count);
  // Refused before the output file is created.
  if (count > limit) overBudget(limit);
  ReplacementFile out(outPath, fileMode);
  ExtractResult r;
  r.blocks = copyBlocks(exe, src.position, out.fd(), count, BlockCopy::Kernel, cancel);
  r.bytesWritten = count;
  out.commit();
  r.ok = true;
  return r;
}

struct InflateStream {
  z_stream z{};
  InflateStream() {
    if (inflateInit(&z) != Z_OK) throw PayloadError("inflate cannot start");
  }
  ~InflateStream() { inflateEnd(&z); }
};

ExtractResult inflateEntry(const std::string& exePath, const std::string& outPath, const EntrySource& src,
                           std::int64_t limit, const std::atomic<bool>* cancel, unsigned fileMode) {
  const SaverFile exe(exePath);
  requireInside(exe, src.position, src.storedSize);
  if (src.rawSize < 0) throw PayloadError("negative raw size");
  ReplacementFile out(outPath, fileMode);
  std::vector<std::uint8_t> in(kInflateBufferSize), produced(kInflateBufferSize);
  InflateStream s;
  std::int64_t readSoFar = 0;
  ExtractResult r;
  // A raw size of 0 skips the loop and commits an empty file. Stored bytes after the end of the
  // stream are never read.
  while (r.bytesWritten < src.rawSize) {
    checkCancel(cancel);
    if (s.z.avail_in == 0 && readSoFar < src.storedSize) {
      const auto n = std::size_t(std::min<std::int64_t>(std::int64_t(in.size()), src.storedSize - readSoFar));
      exe.readAt(src.position + readSoFar, {in.data(), n});
      readSoFar += std::int64_t(n);
      s.z.next_in = in.data();
      s.z.avail_in = uInt(n);
    }
    // Output is clipped so that no more than the raw size is ever written.
    const auto room = std::size_t(std::min<std::int64_t>(std::int64_t(produced.size()), src.rawSize - r.bytesWritten));
    s.z.next_out = produced.data();
    s.z.avail_out = uInt(room);
    const int rc = inflate(&s.z, Z_NO_FLUSH);
    const std::size_t got = room - s.z.avail_out;
    if (rc == Z_NEED_DICT || rc == Z_DATA_ERROR || rc == Z_MEM_ERROR || rc == Z_STREAM_ERROR)
      throw PayloadError("damaged zlib stream");
    // Checked before the chunk is written. With a limit of 300 KiB, a second full 256 KiB chunk
    // (512 KiB in all) throws with only 256 KiB written.
    if (r.bytesWritten + std::int64_t(got) > limit) overBudget(limit);
    out.write(produced.data(), got);
    r.bytesWritten += std::int64_t(got);
    if (rc == Z_STREAM_END) break;
    // The stored bytes are used up and inflate can make no more progress:
    // the entry ends here, shorter than its raw size.
    if (got == 0 && s.z.avail_in == 0 && readSoFar == src.storedSize) break;
  }
  out.commit();
  r.ok = true;
  return r;
}

}  // namespace

// The target's directory keeps its trailing slash, or is "." for a bare name, so "/tmp/x.bin"
// checks "/tmp/". A cap of 100 MB, 50 MB free and a 10 MB margin give 40 MB. If statvfs fails,
// only the cap counts, and a negative result becomes 0.
std::int64_t extractionLimit(const std::string& outPath, const ExtractBudget& budget) {
  const auto slash = outPath.rfind('/');
  const std::string dir = slash == std::string::npos ? std::string(".") : outPath.substr(0, slash + 1);
  std::int64_t limit = budget.cap;
  struct statvfs fs {};
  if (::statvfs(dir.c_str(), &fs) == 0) {
    const std::int64_t free = std::int64_t(fs.f_bavail) * std::int64_t(fs.f_frsize);
    limit = std::min(limit, free - budget.freeMargin);
  }
  return std::max<std::int64_t>(limit, 0);
}

ExtractResult ExtractToFile(const std::string& exePath, const std::string& outPath, const EntrySource& source,
                            const ExtractBudget& budget, const std::atomic<bool>* cancel, unsigned fileMode) {
  const std::int64_t limit = extractionLimit(outPath, budget);
  // Both kinds trace their loading line, but only a failed compressed entry also traces "Baga :(".
  if (source.storage == Storage::Compressed) {
    Trace(loadingLine(source));
    try {
      return inflateEntry(exePath, outPath, source, limit, cancel, fileMode);
    } catch (const std::exception&) {
      Trace("Baga :(");
      return {};
    }
  }
  Trace(loadingLine(source));
  try {
    return copyPlain(exePath, outPath, source, limit, cancel, fileMode);
  } catch (const std::exception&) {
    return {};
  }
}

}  // namespace lantern::payload
