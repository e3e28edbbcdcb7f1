#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <filesystem>
#include <fstream>
#include <vector>

#include <jpeglib.h>

#include "PictureFixtures.h"
#include "TestApplication.h"
#include "core/Fit.h"
#include "payload/ByteSource.h"
#include "show/Blend.h"
#include "show/JpegDecoder.h"
#include "show/PictureLoader.h"
#include "show/PictureRows.h"

namespace lantern {
namespace {

namespace fs = std::filesystem;

using testing::bmpBytes;

// Columns of one white pixel in every four on black.
QImage linePattern(int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(Qt::black);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; x += 4) img.setPixel(x, y, 0xFFFFFFFF);
  return img;
}

double meanGreen(const Bitmap32& b, Rect r) {
  double sum = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) sum += (b.pixel(x, y) >> 8) & 0xFF;
  return sum / double(r.width() * r.height());
}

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
      {".MPG", ItemKind::Video}, {".mp4", ItemKind::Video}, {".M4V", ItemKind::Video},
      {".mov", ItemKind::Video}, {".MKV", ItemKind::Video}, {".webm", ItemKind::Video},
      {"mp4", ItemKind::Video},  {".mp3", ItemKind::Picture}, {".jpg", ItemKind::Picture},
      {".xyz", ItemKind::Picture}, {".mp4x", ItemKind::Picture}, {"", ItemKind::Picture},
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
      {{33, 20}, {64, 20}},  // under 2x across (kept), over 2x down (averaged)
      {{32, 24}, {32, 24}},
      {{16, 12}, {16, 12}},
      {{8, 6}, {8, 6}},
      {{2, 2}, {2, 2}},  // 1/8, then averaged the rest of the way
  };
  for (const Case& c : cases) {
    Bitmap32 out;
    EXPECT_EQ(PictureLoader().load(p, out, c.drawn), (Size{64, 48}));
    EXPECT_EQ(out.size(), c.decoded) << c.drawn.width << "x" << c.drawn.height;
    EXPECT_GT((out.pixel(0, out.height() / 2) >> 16) & 0xFF, 200u);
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

TEST(PictureRows, KeptSizeShrinksOnlyDirectionsShrunkMoreThanTwice) {
  struct Case { Size decoded, drawn, kept; };
  const Case cases[] = {
      {{2560, 1920}, {640, 480}, {640, 480}},   // 4x: averaged to the drawn size
      {{2560, 1920}, {1280, 960}, {2560, 1920}}, // exactly 2x: bilinear does it
      {{2561, 1920}, {1280, 960}, {1280, 1920}}, // just over 2x in one direction
      {{100, 100}, {400, 300}, {100, 100}},      // enlarged
      {{1000, 100}, {100, 100}, {100, 100}},     // stretched: shrunk along x only
      {{1000, 100}, {}, {1000, 100}},            // full size asked
  };
  for (const Case& c : cases)
    EXPECT_EQ(keptSize(c.decoded, c.drawn), c.kept) << c.decoded.width << "x" << c.decoded.height;
}

TEST_F(PictureLoaderTest, LinePatternShrinksToItsAverageInEveryFormat) {
  // 2560 x 1920, one white column in four, fitted to 640 x 480 and to a
  // ratio that is no whole number: every format shows the columns' average
  // (a quarter of white), not black or stripes.
  const QImage img = linePattern(2560, 1920);
  const fs::path files[] = {save(img, "lines.png", "png"), save(img, "lines.jpg", "jpeg", 95),
                            save(img, "lines.bmp", "bmp"), save(img, "lines.tif", "tiff")};
  for (const Size target : {Size{640, 480}, Size{600, 450}}) {
    std::vector<double> means;
    for (const fs::path& p : files) {
      SCOPED_TRACE(p.filename().string() + " to " + std::to_string(target.width));
      Bitmap32 decoded, composite(target.width, target.height, 0xFF0000FF);
      PictureLoader().load(p, decoded, target);
      EXPECT_LE(decoded.width(), 2 * target.width);
      BlendPicture(decoded, composite, Rect::fromSize(target));
      const double mean = meanGreen(composite, Rect::fromSize(target));
      EXPECT_NEAR(mean, 63.75, 2.0);
      means.push_back(mean);
      // Lossless at a whole ratio: flat everywhere (at 4.27:1 the area under
      // a pixel holds one or two columns, 64 or 76, no black, no stripes).
      if (p.extension() != ".jpg" && target.width == 640) {
        for (int y = 0; y < target.height; y += 7)
          for (int x = 0; x < target.width; x += 5)
            ASSERT_NEAR(int((composite.pixel(x, y) >> 8) & 0xFF), 64, 2)
                << x << "," << y << " kept " << decoded.width() << "x" << decoded.height();
      }
    }
    EXPECT_NEAR(means[0], means[1], 2.0);  // PNG and JPEG alike
  }
}

TEST_F(PictureLoaderTest, BitmapsOfEveryDepthAndLayout) {
  // 4 x 2: red, green, blue, white / black, grey, red, blue.
  const std::vector<Pixel> want = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF,
                                   0xFF000000, 0xFF808080, 0xFFFF0000, 0xFF0000FF};
  // RGBQUAD entries read as little-endian words: 0x00RRGGBB.
  const std::vector<std::uint32_t> palette = {0x000000FF /* blue */, 0x0000FF00, 0x00000000,
                                              0x00FFFFFF, 0x00808080, 0x00FF0000 /* red */};
  const std::vector<std::uint32_t> indexes = {5, 1, 0, 3, 2, 4, 5, 0};
  auto r565 = [](Pixel p) {
    return std::uint32_t(((p >> 19) & 0x1F) << 11 | ((p >> 10) & 0x3F) << 5 | ((p >> 3) & 0x1F));
  };
  auto r555 = [](Pixel p) {
    return std::uint32_t(((p >> 19) & 0x1F) << 10 | ((p >> 11) & 0x1F) << 5 | ((p >> 3) & 0x1F));
  };
  std::vector<std::uint32_t> v565, v555, v24, v32;
  for (Pixel p : want) {
    v565.push_back(r565(p));
    v555.push_back(r555(p));
    v24.push_back(p & 0xFFFFFF);
    v32.push_back(p);
  }
  struct Case { const char* name; std::string bytes; int tolerance; };
  const Case cases[] = {
      {"p8.bmp", bmpBytes(4, 2, 8, indexes, {}, palette), 0},
      {"p4.bmp", bmpBytes(4, 2, 4, indexes, {}, palette), 0},
      {"p8top.bmp", bmpBytes(4, 2, 8, indexes, {}, palette, true), 0},
      {"c24.bmp", bmpBytes(4, 2, 24, v24), 0},
      {"c24top.bmp", bmpBytes(4, 2, 24, v24, {}, {}, true), 0},
      {"c32.bmp", bmpBytes(4, 2, 32, v32), 0},
      {"c555.bmp", bmpBytes(4, 2, 16, v555), 8},
      {"c565.bmp", bmpBytes(4, 2, 16, v565, {0xF800, 0x07E0, 0x001F}), 8},
      {"c32masks.bmp", bmpBytes(4, 2, 32, v32, {0x00FF0000, 0x0000FF00, 0x000000FF}), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bitmap32 out;
    ASSERT_EQ(PictureLoader().load(write(c.name, c.bytes), out), (Size{4, 2}));
    for (int i = 0; i < 8; ++i) {
      const Pixel got = out.pixel(i % 4, i / 4);
      EXPECT_EQ(got >> 24, 0xFFu) << i;
      for (int sh : {0, 8, 16})
        EXPECT_NEAR(int((got >> sh) & 0xFF), int((want[std::size_t(i)] >> sh) & 0xFF), c.tolerance) << i;
    }
  }
  // One bit a pixel, as Qt writes it.
  QImage mono(9, 3, QImage::Format_Mono);
  mono.fill(0);
  mono.setColor(0, qRgb(0, 0, 0));
  mono.setColor(1, qRgb(255, 255, 255));
  mono.setPixel(8, 2, 1);
  Bitmap32 out;
  ASSERT_EQ(PictureLoader().load(save(mono, "mono.bmp", "bmp"), out), (Size{9, 3}));
  EXPECT_EQ(out.pixel(8, 2), 0xFFFFFFFFu);
  EXPECT_EQ(out.pixel(7, 2), 0xFF000000u);
}

TEST_F(PictureLoaderTest, MaskBitmapsKeepTheirAlphaUnlessItIsAllZero) {
  // White everywhere; alpha 0 on the left half, 255 on the right.
  const std::vector<std::uint32_t> halves = {0x00FFFFFF, 0x00FFFFFF, 0xFFFFFFFF, 0xFFFFFFFF,
                                             0x00FFFFFF, 0x00FFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
  const fs::path half = write("half.bmp", bmpBytes(4, 2, 32, halves));
  const fs::path halfMasked = write("halfm.bmp", bmpBytes(4, 2, 32, halves, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}));
  const fs::path zero = write("zero.bmp", bmpBytes(4, 2, 32, std::vector<std::uint32_t>(8, 0x00FFFFFF)));
  PictureLoader loader;
  for (const fs::path& p : {half, halfMasked}) {
    SCOPED_TRACE(p.filename().string());
    Bitmap32 mask, picture;
    loader.load(p, mask, {}, PictureUse::Mask);
    EXPECT_EQ(mask.pixel(0, 0), 0u);
    EXPECT_EQ(mask.pixel(3, 1), 0xFFFFFFFFu);
    loader.load(p, picture);  // a picture is drawn opaque
    EXPECT_EQ(picture, Bitmap32(4, 2, 0xFFFFFFFF));
  }
  Bitmap32 mask;
  loader.load(zero, mask, {}, PictureUse::Mask);  // all-zero alpha: opaque
  EXPECT_EQ(mask, Bitmap32(4, 2, 0xFFFFFFFF));

  // Through the blend: the left half keeps the background.
  loader.load(half, mask, {}, PictureUse::Mask);
  Bitmap32 target(40, 20, 0xFF102030);
  BlendPicture(Bitmap32(4, 2, 0xFFC08040), target, {0, 0, 40, 20}, &mask);
  EXPECT_EQ(target.pixel(2, 10), 0xFF102030u);
  EXPECT_EQ(target.pixel(37, 10), 0xFFC08040u);
}

// A bitmap whose pixels are a JPEG or PNG file (compression 4 or 5); its
// header's size is `header`, whatever the file inside says.
std::string bitmapHolding(const std::string& file, bool png, Size header) {
  std::string b(54, '\0');
  auto put = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + std::size_t(i)] = char(v >> (8 * i));
  };
  b[0] = 'B';
  b[1] = 'M';
  put(2, std::uint32_t(54 + file.size()));
  put(10, 54);
  put(14, 40);
  put(18, std::uint32_t(header.width));
  put(22, std::uint32_t(header.height));
  b[26] = 1;
  put(30, png ? 5 : 4);
  put(34, std::uint32_t(file.size()));
  return b + file + "trailing bytes";
}

TEST_F(PictureLoaderTest, BitmapsHoldingAJpegOrPngDecodeAsThatFile) {
  const PictureLoader loader;
  for (const bool png : {true, false}) {
    SCOPED_TRACE(png ? "png" : "jpeg");
    const fs::path inner = save(halves(64, 48), png ? "inner.png" : "inner.jpg", png ? "png" : "jpeg");
    std::ifstream in(inner, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    const fs::path bmp = write("outer.bmp", bitmapHolding(bytes, png, {64, 48}));
    EXPECT_EQ(loader.probe(bmp), (Size{64, 48}));
    for (const Size drawn : {Size{}, Size{16, 12}}) {
      Bitmap32 expected, got;
      EXPECT_EQ(loader.load(bmp, got, drawn), (Size{64, 48}));
      loader.load(inner, expected, drawn);
      EXPECT_TRUE(got == expected) << drawn.width;
    }
    // The size is the inner file's, checked against the cap from its header.
    const fs::path lying = write("lying.bmp", bitmapHolding(bytes, png, {5, 5}));
    EXPECT_EQ(loader.probe(lying), (Size{64, 48}));
    Bitmap32 out;
    EXPECT_THROW(PictureLoader(64 * 48 - 1).load(lying, out), PictureError);
    EXPECT_THROW(loader.load(write("cut.bmp", bitmapHolding(bytes.substr(0, 40), png, {64, 48})), out), PictureError);
  }
}

// libjpeg's own decode of a JPEG at 1/denominator, with its own memory
// manager, as 0xFFRRGGBB pixels.
Bitmap32 libjpegDecode(const std::string& bytes, int denominator) {
  jpeg_decompress_struct cinfo{};
  jpeg_error_mgr err{};
  cinfo.err = jpeg_std_error(&err);
  err.emit_message = [](j_common_ptr, int) {};  // the cut file's warning
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  jpeg_read_header(&cinfo, TRUE);
  cinfo.scale_num = 1;
  cinfo.scale_denom = unsigned(denominator);
  cinfo.out_color_space = JCS_EXT_BGRX;
  jpeg_start_decompress(&cinfo);
  Bitmap32 out(int(cinfo.output_width), int(cinfo.output_height));
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = reinterpret_cast<JSAMPROW>(out.scanline(int(cinfo.output_scanline)));
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return out;
}

// The largest difference of a colour channel between two pictures of one size.
int largestChannelDifference(const Bitmap32& a, const Bitmap32& b) {
  int most = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      for (int shift : {0, 8, 16})
        most = std::max(most, std::abs(int((a.pixel(x, y) >> shift) & 0xFF) - int((b.pixel(x, y) >> shift) & 0xFF)));
  return most;
}

// A progressive JPEG holds its coefficients until its last scan: whole or
// cut short, at full size or halved, it decodes as libjpeg decodes it. A
// quarter or an eighth keeps only the low coefficients its small transforms
// mostly read: its pixels stay near libjpeg's (16 levels at most for this
// pattern of nearly noise).
TEST_F(PictureLoaderTest, ProgressiveJpegsDecodeAsLibjpegDecodesThem) {
  const Size own{61, 47};
  const std::string whole = testing::progressiveJpegBytes(
      own, [](int x, int y) { return 0xFF000000u | Pixel((x * 37 + y * 11) & 0xFF) << 16 | Pixel((x ^ y) * 7 & 0xFF); });
  ASSERT_NE(whole.find("\xFF\xC2"), std::string::npos);  // a progressive frame
  for (const std::string& bytes : {whole, whole.substr(0, whole.size() * 2 / 3)}) {
    const fs::path file = write("progressive.jpg", bytes);
    for (const int denominator : {1, 2, 4, 8}) {
      SCOPED_TRACE(std::to_string(bytes.size()) + " bytes at 1/" + std::to_string(denominator));
      Bitmap32 out;
      const Size drawn = denominator == 1 ? Size{} : Size{own.width / denominator, own.height / denominator};
      EXPECT_EQ(PictureLoader().load(file, out, drawn), own);
      const Bitmap32 libjpeg = libjpegDecode(bytes, denominator);
      ASSERT_EQ(out.size(), libjpeg.size());
      if (denominator <= 2) EXPECT_TRUE(out == libjpeg);
      else EXPECT_LE(largestChannelDifference(out, libjpeg), 20);  // 16 at most for this near-noise
    }
  }
}

// A photo of 6000 x 4000 as a camera might give it: a sky and a ground of
// gradients, a sun, houses with windows, and sensor noise.
Pixel photoPixel(int x, int y) {
  const auto noise = int((std::uint32_t(x) * 2654435761u ^ std::uint32_t(y) * 40503u) >> 27) - 16;
  int r = 0, g = 0, b = 0;
  if (y < 2600) {  // the sky, lighter towards the horizon
    r = 90 + y / 30;
    g = 140 + y / 40;
    b = 230 - y / 60;
  } else {  // a field, darker nearer
    r = 70 + (x / 40) % 20;
    g = 150 - (y - 2600) / 15;
    b = 40;
  }
  const int dx = x - 4500, dy = y - 900;
  if (dx * dx + dy * dy < 300 * 300) r = 255, g = 235, b = 160;
  for (int house = 0; house < 5; ++house) {
    const int left = 400 + house * 1050, top = 1900 + (house % 3) * 150;
    if (x >= left && x < left + 800 && y >= top && y < 3000) {
      const bool window = (x - left) % 200 > 60 && (x - left) % 200 < 140 && (y - top) % 250 > 80 && (y - top) % 250 < 170;
      r = window ? 250 : 160 + house * 15;
      g = window ? 230 : 80 + house * 10;
      b = window ? 120 : 60;
    }
  }
  const auto channel = [&](int v) { return Pixel(std::clamp(v + noise, 0, 255)); };
  return 0xFF000000u | channel(r) << 16 | channel(g) << 8 | channel(b);
}

// A 24-megapixel progressive photo fitted to a 1920 x 1080 screen is decoded
// at a half, where every coefficient is kept: it composes as libjpeg's own
// decode of the whole file (handed to the loader losslessly, so that both
// take the same way from decoded rows to the screen) composes.
TEST_F(PictureLoaderTest, AProgressivePhotoComposesAsLibjpegsDecodeComposes) {
  const Size own{6000, 4000}, screen{1920, 1080};
  const std::string bytes = testing::progressiveJpegBytes(own, photoPixel);
  const Bitmap32 half = libjpegDecode(bytes, 2);
  ASSERT_EQ(half.size(), (Size{3000, 2000}));
  const Rect r = FitRect(screen.width, screen.height, own.width, own.height);
  // As the show draws an item: the part of it that shows, then blended.
  const auto compose = [&](const fs::path& file, PictureFormat format) {
    payload::FileBytes source(file.string());
    PicturePart part;
    PictureLoader().load(source, format, part, r.size(), ShownPart{Rect::fromSize(r.size())});
    Bitmap32 composite(screen.width, screen.height, 0xFF203040);
    BlendPicture(part, composite, r);
    return composite;
  };
  const Bitmap32 ours = compose(write("photo.jpg", bytes), PictureFormat::Jpeg);
  const Bitmap32 theirs = compose(
      write("half.png", testing::pngBytes(half.size(), [&](int x, int y) { return half.pixel(x, y); }, false, true)),
      PictureFormat::Png);
  EXPECT_LE(largestChannelDifference(ours, theirs), 1);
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
