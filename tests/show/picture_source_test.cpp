// Pictures decoded from payload entries read where they lie: a stored entry
// and a compressed one give the same pixels as the file, through every
// decoder; a compressed entry whose raw size lies decodes like a file cut at
// the shorter length; a load cancelled while it reads a stream stops.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include "PictureFixtures.h"
#include "TestApplication.h"
#include "payload/ByteSource.h"
#include "show/PictureLoader.h"

namespace lantern {
namespace {

namespace fs = std::filesystem;
using Bytes = std::string;

Bytes readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

Bytes deflated(const Bytes& raw) {
  uLongf size = compressBound(uLong(raw.size()));
  Bytes out(size, '\0');
  EXPECT_EQ(compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
                     uLong(raw.size())),
            Z_OK);
  out.resize(size);
  return out;
}

// A picture in which every pixel differs from its neighbours.
QImage gradient(int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.setPixel(x, y, qRgb(x * 255 / w, y * 255 / h, (x * y) % 256));
  QPainter(&img).fillRect(w / 4, h / 4, w / 8, h / 8, Qt::white);
  return img;
}

// A GIF of 128 colours (Qt writes none): LZW codes of 8 bits, a clear code
// before every 100 pixels so that the code width never grows.
Bytes gifBytes(int w, int h) {
  Bytes g = "GIF89a";
  auto put16 = [&](int v) { g += char(v & 0xFF), g += char(v >> 8); };
  put16(w);
  put16(h);
  g += char(0xF6);  // global table of 2^(6+1) colours
  g += '\0';
  g += '\0';
  for (int i = 0; i < 128; ++i) g += char(i * 2), g += char(255 - i * 2), g += char((i * 37) % 256);
  g += ',';
  put16(0);
  put16(0);
  put16(w);
  put16(h);
  g += '\0';
  g += char(7);  // minimum code size
  Bytes codes;
  for (int i = 0; i < w * h; ++i) {
    if (i % 100 == 0) codes += char(128);  // clear
    codes += char(((i % w) * 3 + (i / w) * 5) % 128);
  }
  codes += char(129);  // end of information
  for (std::size_t at = 0; at < codes.size(); at += 255) {
    const std::size_t n = std::min<std::size_t>(255, codes.size() - at);
    g += char(n);
    g += codes.substr(at, n);
  }
  g += '\0';
  g += ';';
  return g;
}

// A saver-like file holding one picture's bytes as a stored entry and
// again as a compressed one.
class Entries {
 public:
  Entries(const fs::path& saver, const Bytes& raw, std::optional<std::int64_t> claimedRawSize = {})
      : path_(saver.string()) {
    const Bytes packed = deflated(raw);
    const std::int64_t rawSize = claimedRawSize.value_or(std::int64_t(raw.size()));
    std::ofstream out(saver, std::ios::binary);
    out << std::string(100, '\xEE') << raw << std::string(7, '\xDD') << packed << std::string(50, '\xDD');
    stored_ = {100, payload::Storage::Plain, 0, rawSize};
    compressed_ = {100 + std::int64_t(raw.size()) + 7, payload::Storage::Compressed, std::int64_t(packed.size()),
                   rawSize};
  }
  [[nodiscard]] std::unique_ptr<payload::ByteSource> stored() const { return payload::openEntryBytes(path_, stored_); }
  [[nodiscard]] std::unique_ptr<payload::ByteSource> compressed() const {
    return payload::openEntryBytes(path_, compressed_);
  }

 private:
  std::string path_;
  payload::EntrySource stored_, compressed_;
};

class PictureSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::ensureApplication<QGuiApplication>();
    dir_ = fs::temp_directory_path() /
           ("ls-source-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

// The outcome of one load: its size and pixels, or that it failed.
struct Outcome {
  bool failed = false;
  Size own;
  Bitmap32 pixels;
  friend bool operator==(const Outcome& a, const Outcome& b) {
    if (a.failed != b.failed || a.own != b.own || a.pixels.size() != b.pixels.size()) return false;
    for (int y = 0; y < a.pixels.height(); ++y)
      if (!std::equal(a.pixels.scanline(y), a.pixels.scanline(y) + a.pixels.width(), b.pixels.scanline(y)))
        return false;
    return true;
  }
};

template <class Source>
Outcome loadFrom(Source&& source, Size drawn) {
  Outcome o;
  try {
    o.own = source(o.pixels, drawn);
  } catch (const PictureError&) {
    o.failed = true;
    EXPECT_TRUE(o.pixels.isEmpty());
  }
  return o;
}

TEST_F(PictureSourceTest, StoredAndCompressedEntriesGiveTheFilesPixels) {
  struct Case {
    const char* name;
    const char* qtFormat;
    PictureFormat format;
  };
  const Case cases[] = {
      {"p.jpg", "jpeg", PictureFormat::Jpeg}, {"p.png", "png", PictureFormat::Png},
      {"p.bmp", "bmp", PictureFormat::Bmp},   {"p.tif", "tiff", PictureFormat::Tiff},
      {"p.gif", nullptr, PictureFormat::Gif}, {"p.ico", "ico", PictureFormat::Ico},
  };
  const PictureLoader loader;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = dir_ / c.name;
    if (c.format == PictureFormat::Gif) {
      std::ofstream(file, std::ios::binary) << gifBytes(240, 180);
    } else {
      const QImage img = gradient(c.format == PictureFormat::Ico ? 64 : 240, c.format == PictureFormat::Ico ? 48 : 180);
      ASSERT_TRUE(img.save(QString::fromStdString(file.string()), c.qtFormat));
    }
    const Entries entries(dir_ / "saver", readFile(file));
    // Full size, and shrunk enough for a scaled decode and the area shrinker.
    for (const Size drawn : {Size{}, Size{50, 37}}) {
      const Outcome fromFile =
          loadFrom([&](Bitmap32& out, Size d) { return loader.load(file, out, d); }, drawn);
      ASSERT_FALSE(fromFile.failed);
      for (auto open : {&Entries::stored, &Entries::compressed}) {
        const std::unique_ptr<payload::ByteSource> bytes = (entries.*open)();
        ASSERT_TRUE(bytes);
        EXPECT_EQ(loader.probe(*bytes, c.format), loader.probe(file));
        EXPECT_TRUE(loadFrom([&](Bitmap32& out, Size d) { return loader.load(*bytes, c.format, out, d); }, drawn) ==
                    fromFile);
      }
    }
  }
}

// A raw size larger than the stream: the stream's own bytes, the same
// picture. A smaller one: the bytes cut there, decoded like a file cut
// there (a JPEG shows what arrived, a PNG or a bitmap fails cleanly).
TEST_F(PictureSourceTest, ARawSizeThatLiesDecodesLikeTheFileCutThere) {
  const PictureLoader loader;
  for (const auto& [name, qtFormat, format] :
       {std::tuple{"p.jpg", "jpeg", PictureFormat::Jpeg}, std::tuple{"p.png", "png", PictureFormat::Png},
        std::tuple{"p.bmp", "bmp", PictureFormat::Bmp}, std::tuple{"p.tif", "tiff", PictureFormat::Tiff}}) {
    SCOPED_TRACE(name);
    const fs::path file = dir_ / name;
    ASSERT_TRUE(gradient(240, 180).save(QString::fromStdString(file.string()), qtFormat));
    const Bytes raw = readFile(file);
    for (const std::int64_t claimed : {std::int64_t(raw.size()) * 3, std::int64_t(raw.size()) * 2 / 3}) {
      const fs::path cut = dir_ / ("cut" + fs::path(name).extension().string());
      std::ofstream(cut, std::ios::binary) << raw.substr(0, std::size_t(claimed));
      const Outcome fromFile = loadFrom([&](Bitmap32& out, Size d) { return loader.load(cut, out, d); }, Size{});
      const Entries entries(dir_ / "saver", raw, claimed);
      const std::unique_ptr<payload::ByteSource> bytes = entries.compressed();
      EXPECT_TRUE(loadFrom([&](Bitmap32& out, Size d) { return loader.load(*bytes, format, out, d); }, Size{}) ==
                  fromFile);
    }
  }
}

// Sets the cancel flag once the decoder has read past half the bytes, and
// counts the reads that came after.
class CancellingSource final : public payload::ByteSource {
 public:
  CancellingSource(payload::ByteSource& inner, std::atomic<bool>& cancel, std::int64_t at)
      : inner_(inner), cancel_(cancel), at_(at) {}
  std::size_t readAt(std::int64_t position, std::span<std::uint8_t> out) override {
    if (cancel_) ++readsAfterCancel;
    if (position >= at_) cancel_ = true;
    return inner_.readAt(position, out);
  }
  int readsAfterCancel = 0;
  bool holds(std::int64_t n) override { return inner_.holds(n); }
  std::int64_t size() override { return inner_.size(); }
  [[nodiscard]] std::int64_t claimedSize() const override { return inner_.claimedSize(); }
  [[nodiscard]] const std::string& name() const override { return inner_.name(); }
  void watch(const std::atomic<bool>* cancel) override { inner_.watch(cancel); }

 private:
  payload::ByteSource& inner_;
  std::atomic<bool>& cancel_;
  std::int64_t at_;
};

// A JPEG stops within the block of bytes it was decoding when the flag was
// set: a progressive one in the middle of its scans too, at full size and
// at an eighth.
TEST_F(PictureSourceTest, ALoadCancelledWhileItReadsAStreamStops) {
  const PictureLoader loader;
  const Bytes progressive = testing::progressiveJpegBytes({1600, 1200}, [](int x, int y) {
    const auto h = std::uint32_t(x) * 73856093u ^ std::uint32_t(y) * 19349663u;
    return 0xFF000000u | Pixel(h * 2654435761u >> 8);
  });
  struct Case {
    const char* name;
    const char* qtFormat;  // null: the bytes are given
    PictureFormat format;
    Size drawn;
  };
  for (const Case& c : {Case{"p.jpg", "jpeg", PictureFormat::Jpeg, {}}, Case{"p.png", "png", PictureFormat::Png, {}},
                        Case{"p.tif", "tiff", PictureFormat::Tiff, {}},
                        Case{"progressive.jpg", nullptr, PictureFormat::Jpeg, {}},
                        Case{"progressive.jpg", nullptr, PictureFormat::Jpeg, {200, 150}}}) {
    SCOPED_TRACE(std::string(c.name) + " drawn " + std::to_string(c.drawn.width));
    Bytes raw = progressive;
    if (c.qtFormat) {
      const fs::path file = dir_ / c.name;
      ASSERT_TRUE(gradient(1200, 900).save(QString::fromStdString(file.string()), c.qtFormat));
      raw = readFile(file);
    }
    const Entries entries(dir_ / "saver", raw);
    const std::unique_ptr<payload::ByteSource> bytes = entries.compressed();
    std::atomic<bool> cancel{false};
    CancellingSource source(*bytes, cancel, std::int64_t(raw.size()) / 2);
    Bitmap32 out;
    EXPECT_THROW(loader.load(source, c.format, out, c.drawn, PictureUse::Picture, &cancel), LoadCancelled);
    EXPECT_TRUE(cancel.load());
    EXPECT_TRUE(out.isEmpty());
    if (c.format == PictureFormat::Jpeg) {
      EXPECT_EQ(source.readsAfterCancel, 0);
    }
  }
}

}  // namespace
}  // namespace lantern
