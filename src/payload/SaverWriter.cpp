/*
 * Builds a saver by streaming the engine and then each payload section into an OutputFile, a
 * temporary beside the target that is renamed over it on commit. OutputFile tracks the append
 * position, so each section's size is a difference of positions. Directories are first reserved as
 * zeros and then overwritten at their offsets once their entries are written. Entries are copied
 * plain or deflated in chunks, from a file or from memory, and the progress callback hears of
 * every chunk read and every entry finished. Every size and offset is checked to fit the header's
 * 32-bit fields before it is stored.
 */
#include "payload/SaverWriter.h"

#include <cerrno>
#include <climits>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include "payload/LeftoverFiles.h"
#include "payload/PayloadError.h"

namespace lantern::payload {
namespace {

// This size bounds both the read buffer and the deflate output buffer, so memory use does not grow
// with the entries.
constexpr std::size_t kChunk = 512 * 1024;

class OutputFile {
 public:
  explicit OutputFile(const std::filesystem::path& target) : target_(target) {
    fd_ = createBesideFile(target, tempPath_);
    if (fd_ < 0) throw PayloadError("cannot create " + tempPath_ + ": " + std::strerror(errno));
  }
  ~OutputFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!committed_) ::unlink(tempPath_.c_str());
  }
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  [[nodiscard]] std::int64_t position() const { return pos_; }

  // Progress of the reading side, reported as blocks arrive.
  void setProgress(const WriteProgress* progress) { progress_ = progress; }
  void bytesRead(std::size_t n) {
    read_ += std::int64_t(n);
    // Both checks are needed: the default argument of writeSaver is an empty std::function, and
    // calling an empty one throws.
    if (progress_ && *progress_) (*progress_)(read_, entriesDone_);
  }
  void entryDone() {
    ++entriesDone_;
    if (progress_ && *progress_) (*progress_)(read_, entriesDone_);
  }
  void append(const void* data, std::size_t size) {
    // Appending goes through pwrite at pos_, not the descriptor's offset, so later writeAt
    // back-patches never move the append point.
    writeAt(pos_, data, size);
    pos_ += std::int64_t(size);
  }
  void writeAt(std::int64_t at, const void* data, std::size_t size) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    while (size > 0) {
      const ssize_t n = ::pwrite(fd_, p, size, at);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) throw PayloadError("write to " + target_.string() + " failed: " + std::strerror(errno));
      p += n;
      at += n;
      size -= std::size_t(n);
    }
  }
  void commit() {
    ::fchmod(fd_, 0755);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) throw PayloadError("closing " + tempPath_ + " failed");
    if (::rename(tempPath_.c_str(), target_.c_str()) != 0)
      throw PayloadError("cannot write " + target_.string() + ": " + std::strerror(errno));
    committed_ = true;
  }

 private:
  std::filesystem::path target_;
  std::string tempPath_;
  int fd_ = -1;
  std::int64_t pos_ = 0;
  bool committed_ = false;
  const WriteProgress* progress_ = nullptr;
  std::int64_t read_ = 0;
  int entriesDone_ = 0;
};

// Hands an entry's bytes to `sink` in chunks.
template <class Sink>
void forEachChunk(const EntryData& d, Sink sink) {
  // Memory entries are sliced: 1.2 MiB of bytes goes out as 512 KiB, 512 KiB and about 205 KiB.
  // length is ignored on this path.
  if (d.file.empty()) {
    for (std::size_t off = 0; off < d.bytes.size(); off += kChunk)
      sink(d.bytes.data() + off, std::min(kChunk, d.bytes.size() - off));
    return;
  }
  const int fd = ::open(d.file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw PayloadError("cannot open " + d.file.string() + ": " + std::strerror(errno));
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) throw PayloadError(d.file.string() + " is not a regular file");
  std::vector<std::uint8_t> buf(kChunk);
  // A negative length copies the whole file: left starts at INT64_MAX and the loop ends at end of
  // file.
  std::int64_t left = d.length < 0 ? INT64_MAX : d.length;
  while (left > 0) {
    const ssize_t n = ::read(fd, buf.data(), std::size_t(std::min<std::int64_t>(left, std::int64_t(buf.size()))));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw PayloadError("cannot read " + d.file.string() + ": " + std::strerror(errno));
    if (n == 0) break;
    sink(buf.data(), std::size_t(n));
    left -= n;
  }
  // Only an entry with a given length must deliver all of it; a whole-file copy ends wherever the
  // file ends.
  if (d.length >= 0 && left > 0) throw PayloadError(d.file.string() + " is shorter than expected");
}

std::int32_t fitInt32(std::int64_t v, const std::string& what) {
  // Header fields are int32, so a negative value or one above 2,147,483,647 is rejected instead of
  // wrapped.
  if (v < 0 || v > INT32_MAX) throw PayloadError(what + " of " + std::to_string(v) + " bytes does not fit the payload (2 GiB at most)");
  return std::int32_t(v);
}

struct Written {
  std::int64_t raw = 0;
  std::int64_t stored = 0;  // 0 for plain entries
};

Written appendPlain(OutputFile& out, const EntryData& d) {
  Written w;
  forEachChunk(d, [&](const std::uint8_t* p, std::size_t n) {
    out.append(p, n);
    w.raw += std::int64_t(n);
    out.bytesRead(n);
  });
  out.entryDone();
  return w;
}

Written appendDeflated(OutputFile& out, const EntryData& d) {
  z_stream z{};
  if (deflateInit(&z, Z_DEFAULT_COMPRESSION) != Z_OK) throw PayloadError("deflate cannot start");
  struct Ender {
    z_stream* z;
    ~Ender() { deflateEnd(z); }
  } ender{&z};
  std::vector<std::uint8_t> buf(kChunk);
  Written w;
  // Each round hands buf to deflate and appends what it produced. A full buffer means more output
  // may be pending. With Z_FINISH the loop also runs until Z_STREAM_END, so the end of the stream
  // is written.
  const auto pump = [&](int flush) {
    int rc = Z_OK;
    do {
      z.next_out = buf.data();
      z.avail_out = uInt(buf.size());
      rc = deflate(&z, flush);
      if (rc == Z_STREAM_ERROR) throw PayloadError("deflate failed");
      const std::size_t got = buf.size() - z.avail_out;
      out.append(buf.data(), got);
      w.stored += std::int64_t(got);
    } while (z.avail_out == 0 || (flush == Z_FINISH && rc != Z_STREAM_END));
  };
  forEachChunk(d, [&](const std::uint8_t* p, std::size_t n) {
    // zlib declares next_in non-const; deflate only reads through it.
    z.next_in = const_cast<std::uint8_t*>(p);
    z.avail_in = uInt(n);
    w.raw += std::int64_t(n);
    pump(Z_NO_FLUSH);
    out.bytesRead(n);
  });
  // The input is emptied before the last pump, so Z_FINISH only flushes what deflate still holds.
  z.next_in = nullptr;
  z.avail_in = 0;
  pump(Z_FINISH);
  out.entryDone();
  return w;
}

// Writes one entry and fills its Start/RawSize/StoredSize. An empty entry is
// always deflated: a plain entry of raw size 0 would mean "to the end of the
// file" to the reader.
template <class Entry>
void appendEntry(OutputFile& out, std::int64_t base, Entry& e, const EntryData& d, Storage storage,
                 const std::string& what) {
  const bool empty = d.file.empty() ? d.bytes.empty() : std::filesystem::file_size(d.file) == 0;
  // Start is relative to base: the payload start for items and masks, and the music section start
  // for melodies.
  e.Start = fitInt32(out.position() - base, what + " position");
  const Written w = (storage == Storage::Compressed || empty) ? appendDeflated(out, d) : appendPlain(out, d);
  e.RawSize = fitInt32(w.raw, what);
  e.StoredSize = fitInt32(w.stored, what);
}

// A directory followed by its entries' bytes; the directory is written last,
// once every Start and size is known.
template <class Packed, class Entry>
std::int32_t appendDirectorySection(OutputFile& out, std::int64_t base, const std::vector<Packed>& packed,
                                    std::vector<Entry>& written, const std::string& what) {
  const std::int64_t sectionStart = out.position();
  written.clear();
  for (const Packed& p : packed) written.push_back(p.entry);
  if (!written.empty()) {
    // All records of one type share a fixed size (576 for items and melodies, 16 for masks); for
    // example, three items reserve 1,728 zero bytes.
    const std::size_t entrySize = serialise(written.front()).size();
    const std::vector<std::uint8_t> zeros(entrySize * written.size());
    out.append(zeros.data(), zeros.size());
  }
  for (std::size_t i = 0; i < packed.size(); ++i)
    appendEntry(out, base, written[i], packed[i].data, packed[i].storage, what + " " + std::to_string(i));
  // The records are rewritten at their reserved offsets, now with Start, RawSize and StoredSize
  // filled in. The append position stays after the last entry's data.
  std::int64_t at = sectionStart;
  for (const Entry& e : written) {
    const auto bytes = serialise(e);
    out.writeAt(at, bytes.data(), bytes.size());
    at += std::int64_t(bytes.size());
  }
  // The section size covers the directory and its entries' data together.
  return fitInt32(out.position() - sectionStart, what + " section");
}

std::int32_t appendSection(OutputFile& out, const EntryData& d, const std::string& what) {
  // An absent section writes nothing, records size 0 and, unlike an entry, does not count as
  // finished in the progress.
  if (d.file.empty() && d.bytes.empty()) return 0;
  return fitInt32(appendPlain(out, d).raw, what);
}

}  // namespace

WrittenSaver writeSaver(const EntryData& engine, const SaverContent& content, const std::filesystem::path& outPath,
                        const WriteProgress& progress) {
  const std::filesystem::path& enginePath = engine.file;
  // An engine held in memory has an empty path, which does not exist, so the check is skipped.
  // equivalent is only reached once both paths exist.
  if (std::filesystem::exists(outPath) && std::filesystem::exists(enginePath) &&
      std::filesystem::equivalent(outPath, enginePath))
    throw PayloadError("the saver must not overwrite its engine " + enginePath.string());
  OutputFile out(outPath);
  out.setProgress(&progress);
  // The engine is copied plain, so the payload starts right after its last byte.
  appendPlain(out, engine);

  WrittenSaver w;
  PayloadHeader& h = w.header;
  h = content.header;
  const std::int64_t payloadStart = out.position();
  // This order must match kSections, because the reader finds each section by summing the sizes of
  // those before it.
  h.FlashControlSize = appendSection(out, content.flashControl, "Flash control");
  h.PreviewSize = appendSection(out, content.preview, "preview");
  h.BannerSize = appendSection(out, content.banner, "banner");
  h.ItemsSize = appendDirectorySection(out, payloadStart, content.items, w.items, "item");
  h.ItemCount = std::int32_t(w.items.size());
  h.MasksSize = appendDirectorySection(out, payloadStart, content.masks, w.masks, "mask");
  h.MaskCount = std::int32_t(w.masks.size());
  if (!content.backPicture.file.empty() || !content.backPicture.bytes.empty()) {
    const Written bg = appendDeflated(out, content.backPicture);
    h.BackPictureSize = fitInt32(bg.stored, "background picture");
    h.BackPictureRawSize = fitInt32(bg.raw, "background picture");
  } else {
    h.BackPictureSize = 0;
    h.BackPictureRawSize = 0;
  }
  // Melody Starts are measured from here, not from the payload start.
  const std::int64_t musicStart = out.position();
  h.MusicSize = appendDirectorySection(out, musicStart, content.melodies, w.melodies, "melody");
  h.MelodyCount = std::int32_t(w.melodies.size());
  const std::string extra = serialise(content.extra);
  out.append(extra.data(), extra.size());
  h.ExtraDataSize = fitInt32(std::int64_t(extra.size()), "extra data");
  h.ExeFileSize = 0;
  // PayloadSize also counts the header and mark still to be written: sections ending 5,000 bytes
  // after payloadStart give 5,174.
  h.PayloadSize = fitInt32(out.position() + std::int64_t(kTrailerSize) - payloadStart, "payload");
  const auto headerBytes = serialise(h);
  out.append(headerBytes.data(), headerBytes.size());
  const PayloadMark mark = PayloadMark::expected();
  out.append(mark.bytes.data(), mark.bytes.size());
  // The commit comes after the mark, so the target name only ever holds a saver with its complete
  // trailer.
  out.commit();
  return w;
}

}  // namespace lantern::payload
