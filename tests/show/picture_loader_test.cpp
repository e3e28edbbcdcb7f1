#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <filesystem>
#include <fstream>

#include "TestApplication.h"
#include "show/JpegDecoder.h"
#include "show/PictureLoader.h"

namespace lantern {
namespace {

namespace fs = std::filesystem;

class PictureLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::ensureApplication<QGuiApplication>();
    dir_ = fs::temp_directory_path() /
           ("ls-loader-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A w x h picture: left half red, right half blue.
  static QImage halves(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor(0, 0, 255));
    QPainter(&img).fillRect(0, 0, w / 2, h, QColor(255, 0, 0));
    return img;
  }
  fs::path save(const QImage& img, const std::string& name, const char* format, int quality = 95) {
    const fs::path p = dir_ / name;
    EXPECT_TRUE(img.save(QString::fromStdString(p.string()), format, quality)) << name;
    return p;
  }
  fs::path write(const std::string& name, const std::string& bytes) {
    const fs::path p = dir_ / name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }

  fs::path dir_;
};

TEST(ItemKind, ByExtension) {
  struct Case { const char* ext; ItemKind kind; };
  const Case cases[] = {
      {".swf", ItemKind::Flash}, {".FLA", ItemKind::Flash}, {".Wmv", ItemKind::Video},
      {".asf", ItemKind::Video}, {".AVI", ItemKind::Video}, {".mpeg", ItemKind::Video},
      {".MPG", ItemKind::Video}, {".jpg", ItemKind::Picture}, {".xyz", ItemKind::Picture},
      {"", ItemKind::Picture},
  };
  for (const Case& c : cases) EXPECT_EQ(itemKindOf(c.ext), c.kind) << c.ext;
  // The stored extension is read up to its first zero byte.
  EXPECT_EQ(itemKindOf(std::string_view(".SWF\0xx", 7)), ItemKind::Flash);
}

TEST(PictureFormat, ByExtension) {
  struct Case { const char* ext; PictureFormat f; };
  const Case cases[] = {
      {"bmp", PictureFormat::Bmp},   {".RLE", PictureFormat::Bmp},  {".dib", PictureFormat::Bmp},
      {".ico", PictureFormat::Ico},  {".jpg", PictureFormat::Jpeg}, {".JPEG", PictureFormat::Jpeg},
      {".jpe", PictureFormat::Jpeg}, {".jfif", PictureFormat::Jpeg}, {".tif", PictureFormat::Tiff},
      {".tiff", PictureFormat::Tiff}, {".fax", PictureFormat::Tiff}, {".png", PictureFormat::Png},
      {".gif", PictureFormat::Gif},  {".wmf", PictureFormat::Unknown}, {".emf", PictureFormat::Unknown},
      {".txt", PictureFormat::Unknown},
  };
  for (const Case& c : cases) EXPECT_EQ(pictureFormatOf(c.ext), c.f) << c.ext;
}

TEST_F(PictureLoaderTest, DecodesEveryFormatAtItsOwnSize) {
  const QImage img = halves(40, 30);
  struct Case { std::string name; const char* format; int tolerance; };
  const Case cases[] = {
      {"a.bmp", "bmp", 0}, {"a.DIB", "bmp", 0}, {"a.png", "png", 0},
      {"a.tif", "tiff", 0}, {"a.ico", "ico", 0}, {"a.jpg", "jpeg", 12}, {"a.JFIF", "jpeg", 12},
  };
  PictureLoader loader;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path p = save(img, c.name, c.format);
    EXPECT_EQ(loader.probe(p), (Size{40, 30}));
    Bitmap32 out;
    EXPECT_EQ(loader.load(p, out), (Size{40, 30}));
    ASSERT_EQ(out.size(), (Size{40, 30}));
    const Pixel left = out.pixel(5, 15), right = out.pixel(35, 15);
    EXPECT_EQ(left >> 24, 0xFFu);
    EXPECT_NEAR(int((left >> 16) & 0xFF), 255, c.tolerance);
    EXPECT_NEAR(int(left & 0xFF), 0, c.tolerance);
    EXPECT_NEAR(int((right >> 16) & 0xFF), 0, c.tolerance);
    EXPECT_NEAR(int(right & 0xFF), 255, c.tolerance);
  }
}

TEST_F(PictureLoaderTest, DecodesGif) {
  // 8 x 6, left half red, right half blue (Qt writes no GIF, so the bytes are here).
  const unsigned char gif[] = {
      0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x08, 0x00, 0x06, 0x00, 0xf0, 0x00, 0x00,
      0xff, 0x00, 0x00, 0x00, 0x00, 0xff, 0x21, 0xf9, 0x04, 0x00, 0x00, 0x00, 0x00,
      0x00, 0x2c, 0x00, 0x00, 0x00, 0x00, 0x08, 0x00, 0x06, 0x00, 0x00, 0x02, 0x0b,
      0x84, 0x11, 0x19, 0x87, 0xca, 0xba, 0x0e, 0x7c, 0x4e, 0xaa, 0x02, 0x00, 0x3b};
  const fs::path p = write("h.GIF", std::string(reinterpret_cast<const char*>(gif), sizeof gif));
  Bitmap32 out;
  EXPECT_EQ(PictureLoader().load(p, out), (Size{8, 6}));
  EXPECT_EQ(out.pixel(1, 3), 0xFFFF0000u);
  EXPECT_EQ(out.pixel(6, 3), 0xFF0000FFu);
}

TEST_F(PictureLoaderTest, TransparencyIsPremultiplied) {
  QImage img(4, 4, QImage::Format_ARGB32);
  img.fill(QColor(255, 0, 0, 128));
  img.setPixelColor(0, 0, QColor(0, 255, 0, 0));
  const fs::path p = save(img, "t.png", "png");
  Bitmap32 out;
  PictureLoader().load(p, out);
  EXPECT_EQ(out.pixel(0, 0), 0u);
  EXPECT_EQ(out.pixel(1, 1) >> 24, 128u);
  EXPECT_EQ((out.pixel(1, 1) >> 16) & 0xFF, 128u);
}

TEST_F(PictureLoaderTest, JpegScaledDecodingKeepsTheFileSize) {
  const fs::path p = save(halves(64, 48), "big.jpg", "jpeg");
  struct Case { Size drawn; Size decoded; };
  const Case cases[] = {
      {{}, {64, 48}},        // full size asked
      {{64, 48}, {64, 48}},  // drawn 1:1
      {{33, 20}, {64, 48}},  // shrunk less than 2x in one direction
      {{32, 24}, {32, 24}},
      {{16, 12}, {16, 12}},
      {{8, 6}, {8, 6}},
      {{2, 2}, {8, 6}},  // never below 1/8
  };
  for (const Case& c : cases) {
    Bitmap32 out;
    EXPECT_EQ(PictureLoader().load(p, out, c.drawn), (Size{64, 48}));
    EXPECT_EQ(out.size(), c.decoded) << c.drawn.width << "x" << c.drawn.height;
    EXPECT_GT((out.pixel(1, out.height() / 2) >> 16) & 0xFF, 200u);
  }
  EXPECT_EQ(jpegScaleDenominator({6000, 4000}, {1620, 1080}), 2);
  EXPECT_EQ(jpegScaleDenominator({5640, 3172}, {1920, 1080}), 2);
  EXPECT_EQ(jpegScaleDenominator({8000, 6000}, {1440, 1080}), 4);
}

TEST_F(PictureLoaderTest, BadFilesAreRefused) {
  std::string bmpHeader(54, '\0');
  // A 54-byte BMP header that claims 100000 x 100000 pixels of 24 bits.
  auto put32 = [&](int at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bmpHeader[std::size_t(at + i)] = char((v >> (8 * i)) & 0xFF);
  };
  bmpHeader[0] = 'B';
  bmpHeader[1] = 'M';
  put32(2, 54 + 16);
  put32(10, 54);
  put32(14, 40);
  put32(18, 100000);
  put32(22, 100000);
  bmpHeader[26] = 1;
  bmpHeader[28] = 24;
  const fs::path huge = write("huge.bmp", bmpHeader + std::string(16, '\x7f'));

  // A valid JPEG whose frame header is patched to 60000 x 60000.
  const fs::path jpg = save(halves(16, 16), "small.jpg", "jpeg");
  std::ifstream in(jpg, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  const auto sof = bytes.find("\xFF\xC0", 0, 2);
  ASSERT_NE(sof, std::string::npos);
  for (int i : {5, 7}) {
    bytes[sof + std::size_t(i)] = char(0xEA);
    bytes[sof + std::size_t(i) + 1] = char(0x60);
  }
  const fs::path hugeJpeg = write("huge.jpg", bytes);

  const fs::path cases[] = {
      write("empty.jpg", ""),
      write("noise.png", std::string(300, '\x55')),
      write("noise.jpg", "\xFF\xD8\xFF\xE0 not really a jpeg"),
      write("noise.gif", "GIF89a\x01"),
      write("pic.wmf", "\xD7\xCD\xC6\x9A"),
      write("pic.xyz", "hello"),
      dir_ / "missing.png",
      huge,
      hugeJpeg,
  };
  PictureLoader loader;
  for (const fs::path& p : cases) {
    Bitmap32 out(3, 3);
    EXPECT_THROW(loader.load(p, out), PictureError) << p.filename();
    EXPECT_TRUE(out.isEmpty()) << p.filename();
  }
  // The cap is a loader setting: a 40 x 30 picture is too large for a cap of 1000 pixels.
  Bitmap32 out;
  EXPECT_THROW(PictureLoader(1000).load(save(halves(40, 30), "c.png", "png"), out), PictureError);
  EXPECT_THROW(PictureLoader(1000).load(save(halves(40, 30), "c.jpg", "jpeg"), out), PictureError);
  // Scaled decoding counts the decoded size: 1/8 of 40 x 30 is 5 x 4.
  EXPECT_NO_THROW(PictureLoader(1000).load(dir_ / "c.jpg", out, {5, 3}));
}

TEST_F(PictureLoaderTest, TruncatedJpegStillDecodes) {
  const fs::path p = save(halves(64, 64), "whole.jpg", "jpeg");
  std::ifstream in(p, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  const fs::path cut = write("cut.jpg", bytes.substr(0, bytes.size() - 40));
  Bitmap32 out;
  EXPECT_EQ(PictureLoader().load(cut, out), (Size{64, 64}));
  EXPECT_EQ(out.size(), (Size{64, 64}));
}

}  // namespace
}  // namespace lantern
