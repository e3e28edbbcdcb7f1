#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "SwfWriter.h"
#include "media/SwfHeader.h"

namespace lantern::media {
namespace {

using swfgen::SwfCompression;
using swfgen::SwfMovie;

class SwfFile {
 public:
  explicit SwfFile(const std::vector<std::uint8_t>& bytes) {
    char name[] = "/tmp/ls-swf-XXXXXX";
    const int fd = mkstemp(name);
    path_ = name;
    std::FILE* f = fdopen(fd, "wb");
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  ~SwfFile() { std::remove(path_.c_str()); }
  [[nodiscard]] const std::string& path() const { return path_; }

 private:
  std::string path_;
};

std::vector<std::uint8_t> movie(int w, int h, SwfCompression c) {
  SwfMovie m;
  m.width = w;
  m.height = h;
  m.frames = 12;
  m.compression = c;
  return swfgen::writeSwf(m);
}

TEST(ReadSwfFrameSize, RectangleRecord) {
  // Nbits 15 (first byte 0x78), Xmax 12000 and Ymax 9000 twips.
  const auto bytes = movie(600, 450, SwfCompression::None);
  ASSERT_EQ(bytes[8], 0x78);
  EXPECT_EQ(swfRectSize(std::span<const std::uint8_t, kSwfRectBytes>(bytes.data() + 8, kSwfRectBytes)),
            (Size{600, 450}));
  // The widest record: Nbits 31, every bit of Xmax and Ymax set.
  std::array<std::uint8_t, kSwfRectBytes> widest{};
  widest.fill(0xFF);
  EXPECT_EQ(swfRectSize(widest), (Size{int(0x7FFFFFFFu / 20), int(0x7FFFFFFFu / 20)}));
}

TEST(ReadSwfFrameSize, MoviesOfEveryCompression) {
  struct Case {
    const char* name;
    Size size;
    SwfCompression compression;
  };
  const Case cases[] = {
      {"uncompressed", {600, 450}, SwfCompression::None},
      {"zlib", {640, 480}, SwfCompression::Zlib},
      {"lzma", {1920, 1080}, SwfCompression::Lzma},
      {"one pixel", {1, 1}, SwfCompression::Zlib},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SwfFile f(movie(c.size.width, c.size.height, c.compression));
    EXPECT_EQ(ReadSwfFrameSize(f.path()), c.size);
  }
}

// The dictionary size in a movie's LZMA properties is not trusted: only the
// header is unpacked, so a movie claiming 4 GiB reads in a few kilobytes
// (an allocation that large fails under the sanitizers).
TEST(ReadSwfFrameSize, LzmaDictionarySizeIsNotTrusted) {
  auto bytes = movie(800, 600, SwfCompression::Lzma);
  for (std::size_t i = 13; i < 17; ++i) bytes[i] = 0xFF;  // dictionary size, after the properties byte at 12
  const SwfFile f(bytes);
  EXPECT_EQ(ReadSwfFrameSize(f.path()), (Size{800, 600}));
}

TEST(ReadSwfFrameSize, UnknownSignatureIsReadUncompressed) {
  auto bytes = movie(320, 200, SwfCompression::None);
  bytes[0] = 'X';
  const SwfFile f(bytes);
  EXPECT_EQ(ReadSwfFrameSize(f.path()), (Size{320, 200}));
}

TEST(ReadSwfFrameSize, ShortOrDamagedFilesFail) {
  const auto plain = movie(600, 450, SwfCompression::None);
  const auto zlib = movie(600, 450, SwfCompression::Zlib);
  const auto lzma = movie(600, 450, SwfCompression::Lzma);
  auto cut = [](std::vector<std::uint8_t> b, std::size_t n) {
    b.resize(n);
    return b;
  };
  auto damaged = [](std::vector<std::uint8_t> b, std::size_t from) {
    for (std::size_t i = from; i < b.size(); ++i) b[i] = 0xFF;
    return b;
  };
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
  };
  const Case cases[] = {
      {"empty", {}},
      {"signature only", cut(plain, 8)},
      {"one byte short of the header", cut(plain, kSwfMinFileBytes - 1)},
      {"zlib body cut before the rectangle", cut(zlib, 9)},
      {"zlib body damaged", damaged(zlib, 8)},
      {"lzma properties only", cut(lzma, 17)},
      {"lzma body damaged", damaged(lzma, 12)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SwfFile f(c.bytes);
    EXPECT_THROW((void)ReadSwfFrameSize(f.path()), SwfError);
  }
  EXPECT_THROW((void)ReadSwfFrameSize("/nonexistent/movie.swf"), SwfError);
  // Exactly the header's length is enough for an uncompressed movie.
  const SwfFile exact(cut(plain, kSwfMinFileBytes));
  EXPECT_EQ(ReadSwfFrameSize(exact.path()), (Size{600, 450}));
}

}  // namespace
}  // namespace lantern::media
