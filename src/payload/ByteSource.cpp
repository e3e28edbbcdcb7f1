/*
 * Reads payload entries where they lie: FileBytes serves a range of the saver file, InflatedBytes
 * inflates a zlib entry lazily, and openEntryBytes picks one by the entry's storage. InflatedBytes
 * keeps one stream and a window out_ of held_ bytes for stream positions base_ up to produced().
 * readAt splits a request into quarter-window pieces. readWindow restarts the stream for a piece
 * behind base_, then inflateTo inflates until the piece exists, sliding the window forward. Every
 * failure passes through fail(), after which inflateTo throws at once.
 */
#include "payload/ByteSource.h"

#include <algorithm>
#include <cstring>

#include <zlib.h>

#include "core/Trace.h"
#include "payload/PayloadError.h"

namespace lantern::payload {
namespace {

constexpr std::size_t kInflateInput = 256 * 1024;
constexpr std::int64_t kInflateStep = 256 * 1024;

// Compares size with length - position rather than summing, so huge values cannot overflow: length
// 100, position 90, size 20 throws, as 20 > 10.
void requireInside(const SaverFile& f, std::int64_t position, std::int64_t size) {
  if (position < 0 || size < 0 || position > f.length() || size > f.length() - position)
    throw PayloadError("entry of " + std::to_string(size) + " bytes at " + std::to_string(position) +
                       " is outside the file");
}

}  // namespace

FileBytes::FileBytes(const std::string& path) : file_(path), length_(file_.length()), name_(path) {}

FileBytes::FileBytes(const std::string& path, std::int64_t position, std::int64_t length)
    : file_(path), start_(position), length_(length), name_("entry at " + std::to_string(position)) {
  requireInside(file_, position, length);
}

std::size_t FileBytes::readAt(std::int64_t position, std::span<std::uint8_t> out) {
  if (position < 0 || position >= length_) return 0;
  // Clipped to the range: length 100, position 90 and a 32-byte out copy 10 bytes, and positions
  // outside the range answer 0.
  const auto n = std::size_t(std::min<std::int64_t>(std::int64_t(out.size()), length_ - position));
  file_.readAt(start_ + position, out.first(n));
  return n;
}

struct InflatedBytes::Stream {
  z_stream z{};
  Stream() {
    if (inflateInit(&z) != Z_OK) throw PayloadError("inflate cannot start");
  }
  ~Stream() { inflateEnd(&z); }
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;
};

// A negative cap becomes 0, and a window below 4 * kInflateStep (1 MiB) is raised to it, so a
// quarter-window piece is never under one step.
InflatedBytes::InflatedBytes(const std::string& exePath, const EntrySource& source, std::int64_t cap,
                             std::int64_t window)
    : exe_(exePath),
      source_(source),
      cap_(std::max<std::int64_t>(cap, 0)),
      window_(std::max<std::int64_t>(window, 4 * kInflateStep)),
      name_("entry at " + std::to_string(source.position)) {
  requireInside(exe_, source.position, source.storedSize);
  if (source.rawSize < 0) throw PayloadError("negative raw size");
  stream_ = std::make_unique<Stream>();
}

InflatedBytes::~InflatedBytes() = default;

// Traces only the first failure and frees the stream and input buffer. It leaves failed_ set,
// which restart() does not clear.
void InflatedBytes::fail(const std::string& why) {
  if (!failed_) Trace("Baga :(");
  failed_ = true;
  ended_ = true;
  stream_.reset();
  in_ = {};
  throw PayloadError(why);
}

// Starts again from stored byte 0 with a fresh stream. out_ and capacity_ stay for reuse, and the
// old in_ contents are ignored because the new stream has no input pending.
void InflatedBytes::restart() {
  stream_ = std::make_unique<Stream>();
  readSoFar_ = 0;
  base_ = 0;
  held_ = 0;
  ended_ = false;
  overCap_ = false;
}

void InflatedBytes::inflateTo(std::int64_t n, std::int64_t keepFrom) {
  if (failed_) throw PayloadError("damaged zlib stream");
  n = std::min(n, source_.rawSize);
  while (!ended_ && !overCap_ && produced() < n) {
    if (cancel_ && cancel_->load(std::memory_order_relaxed)) throw PayloadError("extraction cancelled");
    z_stream& z = stream_->z;
    if (z.avail_in == 0 && readSoFar_ < source_.storedSize) {
      in_.resize(kInflateInput);
      const auto k = std::size_t(std::min<std::int64_t>(std::int64_t(in_.size()), source_.storedSize - readSoFar_));
      try {
        exe_.readAt(source_.position + readSoFar_, {in_.data(), k});
      } catch (const PayloadError& e) {
        fail(e.what());
      }
      readSoFar_ += std::int64_t(k);
      z.next_in = in_.data();
      z.avail_in = uInt(k);
    }
    const std::int64_t total = produced();
    // One byte past the cap shows that the entry needs more than it.
    const std::int64_t room = std::min({kInflateStep, source_.rawSize - total, cap_ + 1 - total});
    // A full window lets go of its older half, never of what is being read.
    if (held_ + room > window_) {
      // Drops no further than down to half a window and never past keepFrom: window 1 MiB, held 1
      // MiB, base 0 and keepFrom 800 KiB drop 512 KiB. When keepFrom allows less, makeRoom grows
      // the block instead.
      const std::int64_t drop = std::min(held_ - window_ / 2, std::max<std::int64_t>(keepFrom - base_, 0));
      if (drop > 0) {
        std::memmove(out_.get(), out_.get() + drop, std::size_t(held_ - drop));
        held_ -= drop;
        base_ += drop;
      }
    }
    makeRoom(held_ + room);
    z.next_out = out_.get() + held_;
    z.avail_out = uInt(room);
    const int rc = inflate(&z, Z_NO_FLUSH);
    const std::int64_t got = room - std::int64_t(z.avail_out);
    held_ += got;
    if (rc == Z_NEED_DICT || rc == Z_DATA_ERROR || rc == Z_MEM_ERROR || rc == Z_STREAM_ERROR)
      fail("damaged zlib stream");
    // With cap 950, total 900 and room 51, got 51 gives 951: held_ is cut back to end at 950, and
    // inflating stops for good.
    if (total + got > cap_) {  // the bytes past the cap are never kept
      held_ = cap_ - base_;
      overCap_ = true;
      break;
    }
    // The stream's end, the raw size reached, or the stored bytes used up
    // with no more progress: the entry ends here.
    if (rc == Z_STREAM_END || total + got >= source_.rawSize ||
        (got == 0 && z.avail_in == 0 && readSoFar_ == source_.storedSize))
      ended_ = true;
  }
  // Reads that end at or before the cap still succeed once overCap_ is set. Only a request beyond
  // the cap fails, and every later one fails too.
  if (overCap_ && n > cap_) fail("the entry needs more than the " + std::to_string(cap_) + " bytes it may take");
  if (ended_) {
    stream_.reset();
    in_ = {};
  }
}

void InflatedBytes::readsForward() { window_ = std::min(window_, std::max(kForwardWindow, 4 * kInflateStep)); }

void InflatedBytes::makeRoom(std::int64_t n) {
  if (n <= capacity_) return;
  // Once, as large as the window or the whole entry, whichever is smaller:
  // a block that never moves, whose pages cost memory only as the bytes
  // arrive. More only if a reader ever held on to more than the window.
  const std::int64_t want = std::max(n, std::min(window_, std::min(source_.rawSize, cap_ + 1)));
  LargeBytes grown = allocateLargeBytes(std::size_t(want));
  if (held_ > 0) std::memcpy(grown.get(), out_.get(), std::size_t(held_));
  out_ = std::move(grown);
  capacity_ = want;
}

std::size_t InflatedBytes::readWindow(std::int64_t position, std::span<std::uint8_t> out) {
  // Behind the window: the stream starts again and runs up to here.
  if (position < base_) restart();
  inflateTo(position + std::int64_t(out.size()), position);
  const std::int64_t end = produced();
  if (position >= end) return 0;
  const auto n = std::size_t(std::min<std::int64_t>(std::int64_t(out.size()), end - position));
  // inflateTo never drops bytes before position, so position - base_ is never negative here.
  std::memcpy(out.data(), out_.get() + (position - base_), n);
  return n;
}

std::size_t InflatedBytes::readAt(std::int64_t position, std::span<std::uint8_t> out) {
  if (position < 0) return 0;
  if (position > INT64_MAX - std::int64_t(out.size())) out = out.first(std::size_t(INT64_MAX - position));
  // In pieces of a quarter window, so that a piece always fits.
  const auto piece = std::size_t(window_ / 4);
  std::size_t done = 0;
  while (done < out.size()) {
    const std::size_t k = std::min(piece, out.size() - done);
    const std::size_t got = readWindow(position + std::int64_t(done), out.subspan(done, k));
    done += got;
    if (got < k) break;
  }
  return done;
}

bool InflatedBytes::holds(std::int64_t n) {
  if (n <= produced()) return true;
  // Inflates only up to n. Asking past the cap of an entry that runs over it throws rather than
  // answering false.
  inflateTo(n, n);
  return produced() >= n;
}

std::int64_t InflatedBytes::size() {
  inflateTo(source_.rawSize, source_.rawSize);
  return produced();
}

std::unique_ptr<ByteSource> openEntryBytes(const std::string& exePath, const EntrySource& source,
                                           const ExtractBudget& budget) {
  Trace(loadingLine(source));
  // A compressed entry is not inflated here, so null comes only from a bad range, a negative raw
  // size, an unopenable file or a stream that cannot start.
  if (source.storage == Storage::Compressed) {
    try {
      return std::make_unique<InflatedBytes>(exePath, source, budget.cap);
    } catch (const std::exception&) {
      Trace("Baga :(");
      return nullptr;
    }
  }
  try {
    if (source.rawSize == 0) {  // to the end of the file
      // Opened only to learn the length. A position past the end gives a negative length, which
      // the constructor rejects.
      const SaverFile exe(exePath);
      return std::make_unique<FileBytes>(exePath, source.position, exe.length() - source.position);
    }
    return std::make_unique<FileBytes>(exePath, source.position, source.rawSize);
  } catch (const std::exception&) {
    return nullptr;
  }
}

}  // namespace lantern::payload
