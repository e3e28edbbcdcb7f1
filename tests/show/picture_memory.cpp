// Peak memory of decoding pictures whose headers claim 14000 x 14000 pixels.
// A process of its own: the peak resident size (getrusage) counts only
// what these cases did.
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <malloc.h>
#include <sys/wait.h>
#include <png.h>
#include <sys/resource.h>
#include <unistd.h>
#include <zlib.h>

#include <QGuiApplication>
#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>

#include "PictureFixtures.h"
#include "ScratchFolder.h"
#include "ShowFixture.h"
#include "TestApplication.h"
#include "payload/ByteSource.h"
#include "settings/SettingsTable.h"
#include "show/Background.h"
#include "show/PictureLoader.h"
#include "core/Fit.h"
#include "show/Placement.h"
#include "show/ShowBackground.h"
#include "wallpaper/WallpaperFile.h"
#include "show/SlideShow.h"

namespace lantern {
namespace {

namespace fs = std::filesystem;

constexpr int kClaimed = 14000;
constexpr long kBoundKiB = 100 * 1024;

long peakKiB() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

// The C library serves blocks of a few megabytes from its heap once a block
// that large was freed, and keeps what is freed there: then one case's
// freed pictures would add to the next case's peak. A fixed threshold keeps
// large blocks mapped apart and given back when freed.
[[maybe_unused]] const bool kLargeBlocksApart = mallopt(M_MMAP_THRESHOLD, 256 * 1024) == 1;

void put32be(std::string& s, std::uint32_t v) {
  for (int i = 3; i >= 0; --i) s += char(v >> (8 * i));
}
void chunk(std::string& png, const char* type, const std::string& data) {
  put32be(png, std::uint32_t(data.size()));
  const std::string body = std::string(type, 4) + data;
  png += body;
  put32be(png, std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
}

// 69 bytes: an 8-bit RGBA header of 14000 x 14000 and a few bytes of data.
std::string hostilePng(bool interlaced = false) {
  std::string png = "\x89PNG\r\n\x1a\n";
  std::string ihdr;
  put32be(ihdr, kClaimed);
  put32be(ihdr, kClaimed);
  ihdr += std::string("\x08\x06\x00\x00", 4) + char(interlaced ? 1 : 0);
  chunk(png, "IHDR", ihdr);
  const std::string raw(4, '\0');
  Bytef z[64];
  uLongf n = sizeof z;
  compress(z, &n, reinterpret_cast<const Bytef*>(raw.data()), uLong(raw.size()));
  chunk(png, "IDAT", std::string(reinterpret_cast<const char*>(z), n));
  chunk(png, "IEND", "");
  return png;
}

// 54 bytes: a 24-bit header of 14000 x 14000 and no pixel data.
std::string hostileBmp() {
  std::string b(54, '\0');
  auto put = [&](int at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[std::size_t(at + i)] = char(v >> (8 * i));
  };
  b[0] = 'B';
  b[1] = 'M';
  put(2, 54);
  put(10, 54);
  put(14, 40);
  put(18, kClaimed);
  put(22, kClaimed);
  b[26] = 1;
  b[28] = 24;
  return b;
}

// A real side x side paletted PNG (about 200 KB at 14000): stripes of 16
// colours, each 875 pixels wide.
void writeRealPng(const fs::path& p, int side = kClaimed) {
  std::FILE* f = std::fopen(p.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, f);
  png_set_IHDR(png, info, png_uint_32(side), png_uint_32(side), 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[16];
  for (int i = 0; i < 16; ++i) palette[i] = {png_byte(i * 16), png_byte(255 - i * 16), png_byte(i * 8)};
  png_set_PLTE(png, info, palette, 16);
  png_set_compression_level(png, 1);
  png_set_filter(png, 0, PNG_FILTER_UP);
  png_write_info(png, info);
  std::vector<png_byte> row(static_cast<std::size_t>(side));
  for (int x = 0; x < side; ++x) row[std::size_t(x)] = png_byte((x / 875) % 16);
  for (int y = 0; y < side; ++y) png_write_row(png, row.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
}

// A bitmap whose pixels are a PNG file (compression 5): its header says
// 16 x 16, the PNG what it says.
std::string bitmapHoldingPng(const std::string& png) {
  std::string b = hostileBmp();
  auto put = [&](int at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[std::size_t(at + i)] = char(v >> (8 * i));
  };
  put(18, 16);
  put(22, 16);
  b[28] = 0;
  put(30, 5);
  put(34, std::uint32_t(png.size()));
  return b + png;
}

// A GIF whose canvas claims 14000 x 14000 around a 2 x 2 frame of a few
// bytes, and one whose 40 x 30 canvas holds a frame claiming 65535 x 65535.
std::string hostileGifCanvas() { return testing::gifBytes({{kClaimed, kClaimed}, {0, 0, 2, 2}}); }
std::string hostileGifFrame() {
  std::string b = testing::gifBytes({{40, 30}, {0, 0, 2, 2}});
  const std::size_t desc = b.find(',', 13 + 48);
  for (std::size_t i = desc + 5; i < desc + 9; ++i) b[i] = char(0xFF);
  return b;
}

bool underSanitizer() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  return true;
#else
  return false;
#endif
}

class PictureMemory : public ::testing::Test {
 protected:
  void SetUp() override {
    if (underSanitizer()) GTEST_SKIP() << "peak memory is not meaningful under a sanitizer";
    testing::ensureApplication<QGuiApplication>();
  }
  fs::path write(const std::string& name, const std::string& bytes) { return scratch_.write(name, bytes); }
  testing::ScratchFolder scratch_{"ls-memory"};
};

// Icons whose directory says 16 x 16 around an embedded picture claiming
// more: the PNG above, and bitmaps of 14000 x 14000 (within the cap) and
// 65535 x 32767 (their heights count the mask too).
std::string hostileIco(const std::string& entry) { return testing::icoBytes({{{16, 16}, entry}}); }
std::string hostileIconDib(bool widest) {
  std::string b = hostileBmp().substr(14);
  b[8] = char((2 * kClaimed) & 0xFF);
  b[9] = char((2 * kClaimed) >> 8);
  if (widest)
    for (int at : {4, 8}) b[std::size_t(at)] = b[std::size_t(at + 1)] = char(0xFF);
  return b;
}

TEST_F(PictureMemory, HostileHeadersFailWithoutALargeAllocation) {
  const fs::path png = write("claim.png", hostilePng());
  const fs::path interlaced = write("claim-interlaced.png", hostilePng(true));
  const fs::path bmp = write("claim.bmp", hostileBmp());
  const fs::path ico = write("claim.ico", hostileIco(hostilePng()));
  const fs::path bmpPng = write("claim-png.bmp", bitmapHoldingPng(hostilePng()));
  ASSERT_EQ(fs::file_size(png), 69u);
  ASSERT_EQ(fs::file_size(bmp), 54u);
  const PictureLoader loader;
  for (const fs::path& p : {png, interlaced, bmp, ico, bmpPng}) {
    EXPECT_EQ(loader.probe(p), (Size{kClaimed, kClaimed})) << p.filename();
    // Full size (an unscaled size mode) and fitted to a screen.
    for (const Size drawn : {Size{}, Size{1080, 1080}}) {
      Bitmap32 out;
      EXPECT_THROW(loader.load(p, out, drawn), PictureError) << p.filename();
      EXPECT_TRUE(out.isEmpty());
    }
  }
  for (const bool widest : {false, true}) {
    const fs::path dib = write("claim-dib.ico", hostileIco(hostileIconDib(widest)));
    EXPECT_EQ(loader.probe(dib), widest ? (Size{65535, 32767}) : (Size{kClaimed, kClaimed}));
    for (const Size drawn : {Size{}, Size{1080, 1080}}) {
      Bitmap32 out;
      EXPECT_THROW(loader.load(dib, out, drawn), PictureError) << widest;
      EXPECT_TRUE(out.isEmpty());
    }
  }
  EXPECT_LT(peakKiB(), kBoundKiB);
}

// A progressive JPEG of 64 x 64 whose frame header claims 14000 x 14000:
// its few scans fill the first rows of coefficients, and the rest of the
// picture's (nearly 600 MB of them) are never written.
std::string hostileProgressiveJpeg() {
  std::string b = testing::progressiveJpegBytes({64, 64}, [](int x, int y) { return 0xFF000000u | Pixel(x * y); });
  const std::size_t sof = b.find("\xFF\xC2");
  for (const std::size_t at : {sof + 5, sof + 7}) {
    b[at] = char(kClaimed >> 8);
    b[at + 1] = char(kClaimed & 0xFF);
  }
  return b;
}

TEST_F(PictureMemory, AProgressiveJpegClaimingMoreCostsWhatItHolds) {
  const fs::path p = write("claim-progressive.jpg", hostileProgressiveJpeg());
  Bitmap32 out;
  EXPECT_EQ(PictureLoader().load(p, out, {1080, 1080}), (Size{kClaimed, kClaimed}));
  EXPECT_FALSE(out.isEmpty());
  EXPECT_LT(peakKiB(), kBoundKiB);
}

// A run-length coded bitmap claiming 14000 x 14000 over one run.
std::string hostileRleBmp() {
  std::string b = hostileBmp();
  b[28] = 8;
  b[30] = 1;  // RLE8
  b[10] = char(54 + 1024);
  b += std::string(1024, '\0') + std::string("\x02\x07\x00\x01", 4);
  return b;
}

TEST_F(PictureMemory, HostileGifsAndRunLengthBitmapsCostTheirPictureAsDrawn) {
  const PictureLoader loader;
  for (const auto& [name, bytes] : {std::pair{"canvas.gif", hostileGifCanvas()}, std::pair{"rle.bmp", hostileRleBmp()}}) {
    const fs::path p = write(name, bytes);
    ASSERT_LT(fs::file_size(p), 1200u);
    Bitmap32 out;
    EXPECT_EQ(loader.load(p, out, {1080, 1080}), (Size{kClaimed, kClaimed})) << name;
    EXPECT_EQ(out.size(), (Size{1080, 1080})) << name;
  }
  const fs::path p = write("frame.gif", hostileGifFrame());
  for (const Size drawn : {Size{}, Size{10, 10}}) {
    Bitmap32 out;
    EXPECT_EQ(loader.load(p, out, drawn), (Size{40, 30}));
  }
  EXPECT_LT(peakKiB(), kBoundKiB);
}

TEST_F(PictureMemory, RealHugePngFittedToTheScreenStaysSmall) {
  const fs::path p = scratch_.path() / "real.png";
  writeRealPng(p);
  Bitmap32 out;
  EXPECT_EQ(PictureLoader().load(p, out, {1080, 1080}), (Size{kClaimed, kClaimed}));
  EXPECT_EQ(out.size(), (Size{1080, 1080}));
  // Stripe 0 (0, 255, 0) across the first 875 columns = about 67 pixels.
  EXPECT_EQ(out.pixel(10, 500), 0xFF00FF00u);
  EXPECT_LT(peakKiB(), kBoundKiB);
}

// Real 6000 x 6000 TIFFs (144 MB whole) fitted to the screen: stored
// bottom-up by their tag in strips of 16 rows, in one deflated strip read a
// row at a time, in tiles, and of 16-bit samples, LZW codes or a colour
// map in one strip (Qt would hold the 16-bit and colour-mapped ones whole,
// at 288 and 36 MB, and libtiff an LZW strip's stored bytes).
TEST_F(PictureMemory, TiffsOfAnyLayoutFittedToTheScreenStaySmall) {
  using L = testing::TiffLayout;
  struct Case {
    const char* name;
    L layout;
  };
  const std::vector<std::uint16_t> map = {0, 0xFFFF, 0, 0, 0xFFFF, 0};  // blue, red (two entries)
  const Case cases[] = {
      {"bottom-up", {.orientation = ORIENTATION_BOTLEFT}},
      {"one strip", {.rowsPerStrip = 6000}},
      {"tiles of 256", {.tile = {256, 256}}},
      {"tiles of 512 with alpha", {.samples = 4, .extra = EXTRASAMPLE_UNASSALPHA, .tile = {512, 512}}},
      {"16-bit samples in one strip", {.bits = 16, .rowsPerStrip = 6000}},
      {"LZW in one strip", {.rowsPerStrip = 6000, .compression = COMPRESSION_LZW}},
      {"colour map in one strip",
       {.samples = 1, .bits = 1, .photometric = PHOTOMETRIC_PALETTE, .rowsPerStrip = 6000, .colormap = map}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path p = scratch_.path() / "big.tif";
    const L& l = c.layout;
    // Blue on the left half, red on the right, opaque.
    testing::writeTiff(p, {6000, 6000}, l, [&](int x, int, int s) -> std::uint32_t {
      if (l.photometric == PHOTOMETRIC_PALETTE) return x < 3000 ? 0 : 1;
      const bool lit = s == 3 || (x < 3000 ? s == 2 : s == 0);
      return lit ? (1u << l.bits) - 1 : 0;
    });
    Bitmap32 out;
    EXPECT_EQ(PictureLoader().load(p, out, {1080, 1080}), (Size{6000, 6000}));
    EXPECT_EQ(out.size(), (Size{1080, 1080}));
    EXPECT_EQ(out.pixel(10, 500), 0xFF0000FFu);
    EXPECT_EQ(out.pixel(1070, 500), 0xFFFF0000u);
  }
  EXPECT_LT(peakKiB(), kBoundKiB);
}

// A TIFF of a few bytes whose header claims 14000 x 14000 pixels of
// `samples` 8-bit samples (grey, grey and alpha, RGB) in tiles of `tile`
// (or in one strip when 0), every one of which points at the same 12
// bytes of a deflated stream.
std::string hostileTiff(int tile, int samples) {
  const std::uint32_t across = tile ? std::uint32_t((kClaimed + tile - 1) / tile) : 1;
  const std::uint32_t count = across * across;
  std::string t("II*\0\x08\0\0\0", 8);
  auto put16 = [&](std::uint32_t v) { t += char(v & 0xFF), t += char(v >> 8); };
  auto put32 = [&](std::uint32_t v) { put16(v & 0xFFFF), put16(v >> 16); };
  struct Entry {
    std::uint16_t tag, type;
    std::uint32_t count, value;
  };
  constexpr std::uint16_t kShort = 3, kLong = 4;
  std::vector<Entry> entries = {{256, kLong, 1, kClaimed}, {257, kLong, 1, kClaimed}, {258, kShort, 1, 8},
                                {259, kShort, 1, COMPRESSION_ADOBE_DEFLATE},
                                {262, kShort, 1, std::uint32_t(samples == 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK)},
                                {277, kShort, 1, std::uint32_t(samples)}};
  const std::uint32_t arrays = 8 + 2 + 12 * 12 + 4;  // after the directory: offsets, then counts
  const std::uint32_t data = arrays + (count > 1 ? 8 * count : 0);
  const std::uint16_t offsets = tile ? 324 : 273, counts = tile ? 325 : 279;
  if (tile) entries.insert(entries.end(), {{322, kLong, 1, std::uint32_t(tile)}, {323, kLong, 1, std::uint32_t(tile)}});
  else entries.push_back({278, kLong, 1, kClaimed});
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.tag < b.tag; });
  entries.push_back({offsets, kLong, count, count > 1 ? arrays : data});
  entries.push_back({counts, kLong, count, count > 1 ? arrays + 4 * count : 12});
  if (samples == 2) entries.push_back({338, kShort, 1, EXTRASAMPLE_UNASSALPHA});
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.tag < b.tag; });
  for (std::uint16_t pad = 65000; entries.size() < 12; ++pad) entries.push_back({pad, kShort, 1, 0});  // private tags
  put16(12);
  for (const Entry& e : entries) {
    put16(e.tag), put16(e.type), put32(e.count);
    if (e.type == kShort && e.count == 1) put16(e.value), put16(0);
    else put32(e.value);
  }
  put32(0);
  if (count > 1) {
    for (std::uint32_t i = 0; i < count; ++i) put32(data);
    for (std::uint32_t i = 0; i < count; ++i) put32(12);
  }
  const std::string zeros(64, '\0');
  Bytef z[64];
  uLongf n = sizeof z;
  compress(z, &n, reinterpret_cast<const Bytef*>(zeros.data()), uLong(zeros.size()));
  t.append(reinterpret_cast<const char*>(z), 12);
  return t;
}

// Tiles claiming the whole 14000 x 14000 picture are refused before any is
// read; tiles of 256 and a single strip fail at their first short tile or
// row. None holds the picture, nor a tile of the size claimed.
TEST_F(PictureMemory, HostileTiffHeadersFailWithoutALargeAllocation) {
  const PictureLoader loader;
  for (const int tile : {kClaimed, 256, 0}) {
    for (const int samples : {1, 2, 3}) {
      SCOPED_TRACE("tile " + std::to_string(tile) + ", samples " + std::to_string(samples));
      const fs::path p = write("claim.tif", hostileTiff(tile, samples));
      ASSERT_LT(fs::file_size(p), 30000u);
      EXPECT_EQ(loader.probe(p), (Size{kClaimed, kClaimed}));
      for (const Size drawn : {Size{}, Size{1080, 1080}}) {
        Bitmap32 out;
        EXPECT_THROW(loader.load(p, out, drawn), PictureError);
        EXPECT_TRUE(out.isEmpty());
      }
    }
  }
  EXPECT_LT(peakKiB(), kBoundKiB);
}

// A side.width x side.height progressive JPEG written in a child process
// (the encoder holds every coefficient of the picture, which would count
// in this process's peak), of grey levels from `level`: by the usual scans,
// or with dcOnly by one scan of each block's first coefficient.
void writeProgressiveJpeg(const fs::path& path, Size side, int (*level)(int x, int y), bool dcOnly = false) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) _exit(1);
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, f);
    cinfo.image_width = JDIMENSION(side.width);
    cinfo.image_height = JDIMENSION(side.height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_simple_progression(&cinfo);
    jpeg_scan_info dc{3, {0, 1, 2, 0}, 0, 0, 0, 0};
    if (dcOnly) {
      cinfo.scan_info = &dc;
      cinfo.num_scans = 1;
    }
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<JSAMPLE> row(std::size_t(side.width) * 3);
    for (int y = 0; y < side.height; ++y) {
      for (int x = 0; x < side.width; ++x) {
        const int v = level(x, y);
        row[std::size_t(x) * 3] = JSAMPLE(v);
        row[std::size_t(x) * 3 + 1] = JSAMPLE(255 - v);
        row[std::size_t(x) * 3 + 2] = JSAMPLE(v / 2);
      }
      JSAMPROW r = row.data();
      jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    _exit(std::fclose(f) == 0 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// The show's full-size paths: a background picture tiled, and an item
// centred unscaled, larger than the window.
class FullSizeMemory : public testing::ShowFixture {
 protected:
  void SetUp() override {
    if (underSanitizer()) GTEST_SKIP() << "peak memory is not meaningful under a sanitizer";
    ShowFixture::SetUp();
  }
};

// Tiny files whose headers claim 14000 x 14000, as the tiled background and
// as a centred item on a 1920 x 1080 screen: what can show is kept, the
// window's worth, whatever the header claims.
TEST_F(FullSizeMemory, TiledBackgroundsAndUnscaledItemsCostTheWindow) {
  constexpr Size kScreen{1920, 1080};
  struct Case {
    const char* name;
    std::string bytes;
    std::optional<Pixel> shown;  // none: the picture fails
  };
  const Case cases[] = {
      {"canvas.gif", hostileGifCanvas(), 0xFF00FF00u},  // the canvas's colour around a 2 x 2 frame
      {"rle.bmp", hostileRleBmp(), 0xFF000000u},        // unreached rows: colour 0
      {"truncated.png", hostilePng(), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = bytesFile(c.name, c.bytes);
    ASSERT_LT(fs::file_size(file), 1200u);
    const std::string ext = file.extension().string();
    payload::SaverContent content;
    content.header.Stretch = int(SizeMode::Centre);
    content.header.BackPictureMode = int(BackPictureMode::Tile);
    content.header.BackPictureExt = ext;
    content.backPicture.file = file;
    content.items.push_back(item(file, ext));
    const payload::Payload p = buildAndRead(content);
    const ShowSetup setup = showSetupOf(p, settings::defaultsFromPayload(p.header, p.extra));
    const PictureLoader loader;

    ShowBackground background(loader, setup.background);
    if (!c.shown) {
      EXPECT_THROW(background.paintAtRead(setup.files, kScreen), PictureError);
      background.paintAtRead(payload::PayloadFiles(), kScreen);
    } else {
      background.paintAtRead(setup.files, kScreen);
      EXPECT_EQ(background.bitmap().pixel(1500, 900), *c.shown);
    }

    Surface primary(kScreen);
    Random random(1);
    testing::FakeShowTimer timer;
    PlainCopyTransitions transitions;
    SlideShow show(SlideShowServices{primary, nullptr, setup, background, loader, random, timer, transitions,
                                     [](bool) {}, {}, {}});
    show.start();
    EXPECT_EQ(show.pictureOnScreen(), c.shown ? 0 : -1);
    if (c.shown) {
      EXPECT_EQ(show.composite().pixel(960, 540), *c.shown);
    }
    show.stop();
  }
  EXPECT_LT(peakKiB(), kBoundKiB);
}

// A 6000 x 6000 picture (144 MB whole) as the wallpaper: its rows go to
// the BMP file as they are decoded.
TEST_F(PictureMemory, AWallpaperIsWrittenRowByRow) {
  const fs::path png = scratch_.path() / "wallpaper.png";
  writeRealPng(png, 6000);
  const fs::path bmp = scratch_.path() / "wallpaper.bmp";
  writeWallpaperFile(png, bmp, PictureLoader());
  EXPECT_EQ(fs::file_size(bmp), 54u + 6000u * 6000u * 3u);
  std::ifstream in(bmp, std::ios::binary);
  std::array<char, 3> bottomLeft{};
  in.seekg(54).read(bottomLeft.data(), 3);
  EXPECT_EQ(bottomLeft, (std::array<char, 3>{0, char(255), 0}));  // stripe 0: (0, 255, 0) as B, G, R
  EXPECT_LT(peakKiB(), kBoundKiB);
}

// A zlib stream of `head` followed by zeros, `total` bytes in all: about a
// thousandth of that on disk.
std::string bomb(const std::string& head, std::int64_t total) {
  z_stream z{};
  deflateInit(&z, 9);
  std::string out;
  std::string zeros(1 << 20, '\0');
  std::vector<char> buf(1 << 16);
  auto feed = [&](const std::string& in, std::size_t n, int flush) {
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = uInt(n);
    do {
      z.next_out = reinterpret_cast<Bytef*>(buf.data());
      z.avail_out = uInt(buf.size());
      deflate(&z, flush);
      out.append(buf.data(), buf.size() - z.avail_out);
    } while (z.avail_out == 0);
  };
  feed(head, head.size(), Z_NO_FLUSH);
  for (std::int64_t left = total - std::int64_t(head.size()); left > 0; left -= std::int64_t(zeros.size()))
    feed(zeros, std::size_t(std::min<std::int64_t>(left, std::int64_t(zeros.size()))), Z_NO_FLUSH);
  feed(zeros, 0, Z_FINISH);
  deflateEnd(&z);
  return out;
}

// An entry whose stream claims 2,000,000,000 bytes: zeros alone fail every
// decoder at the header; a bitmap header that claims 14000 x 14000 before
// 200 MB of zeros fails once the entry would pass its cap. Neither holds
// more than the cap.
TEST_F(PictureMemory, AZlibBombEntryFailsWithinItsCap) {
  constexpr std::int64_t kClaimedRaw = 2'000'000'000;
  const fs::path saver = write("saver", std::string(100, '\xEE') + bomb("", 300 << 20));
  const payload::EntrySource entry{100, payload::Storage::Compressed, std::int64_t(fs::file_size(saver)) - 100,
                                   kClaimedRaw};
  const PictureLoader loader;
  for (const PictureFormat f : {PictureFormat::Jpeg, PictureFormat::Png, PictureFormat::Bmp, PictureFormat::Tiff,
                                PictureFormat::Gif, PictureFormat::Ico}) {
    const std::unique_ptr<payload::ByteSource> bytes = payload::openEntryBytes(saver.string(), entry);
    ASSERT_TRUE(bytes);
    Bitmap32 out;
    EXPECT_THROW(loader.load(*bytes, f, out, {1080, 1080}), PictureError) << int(f);
  }
  EXPECT_LT(peakKiB(), kBoundKiB);

  const fs::path bmpSaver = write("bmp-saver", std::string(100, '\xEE') + bomb(hostileBmp(), 200 << 20));
  const payload::EntrySource bmpEntry{100, payload::Storage::Compressed,
                                      std::int64_t(fs::file_size(bmpSaver)) - 100, kClaimedRaw};
  const std::unique_ptr<payload::ByteSource> bytes =
      payload::openEntryBytes(bmpSaver.string(), bmpEntry, {std::int64_t(48) << 20, 0});
  Bitmap32 out;
  EXPECT_THROW(loader.load(*bytes, PictureFormat::Bmp, out, {1080, 1080}), PictureError);
  EXPECT_LT(peakKiB(), kBoundKiB);
}

// Large progressive JPEGs on a 1366 x 768 screen, as an item fitted to it
// and as the background stretched over it: a 16000 x 12000 picture of
// gradients, a flat 14000 x 14000 one and one of 14000 x 14000 holding only
// each block's first coefficient. Each is decoded at an eighth and keeps no more than
// that needs, where all their coefficients came to over 600 MB.
TEST_F(FullSizeMemory, LargeProgressiveJpegsCostTheirDrawnSize) {
  constexpr Size kScreen{1366, 768};
  struct Case {
    const char* name;
    Size side;
    int (*level)(int, int);
    bool dcOnly;
  };
  const Case cases[] = {
      {"gradient.jpg", {16000, 12000}, [](int x, int y) { return (x / 63 + y / 47) & 0xFF; }, false},
      {"flat.jpg", {kClaimed, kClaimed}, [](int, int) { return 90; }, false},
      {"dc-only.jpg", {kClaimed, kClaimed}, [](int x, int y) { return (x / 512 + y / 512) * 9 & 0xFF; }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = dir() / c.name;
    writeProgressiveJpeg(file, c.side, c.level, c.dcOnly);
    const PictureLoader loader;
    const Rect fit = FitRect(kScreen.width, kScreen.height, c.side.width, c.side.height);
    const Size fitted{fit.width(), fit.height()};
    {
      Bitmap32 shown;
      EXPECT_EQ(loader.load(file, shown, fitted), c.side);
      EXPECT_EQ(shown.size(), keptSize({c.side.width / 8, c.side.height / 8}, fitted));
      if (std::string(c.name) == "flat.jpg") {
        EXPECT_NEAR(int((shown.pixel(10, 10) >> 16) & 0xFF), 90, 2);
      }
    }

    payload::SaverContent content;
    content.header.BackPictureMode = int(BackPictureMode::Stretch);
    content.header.BackPictureExt = ".jpg";
    content.backPicture.file = file;
    content.items.push_back(item(file, ".jpg"));
    const payload::Payload p = buildAndRead(content);
    const ShowSetup setup = showSetupOf(p, settings::defaultsFromPayload(p.header, p.extra));
    ShowBackground background(loader, setup.background);
    background.paintAtRead(setup.files, kScreen);
    EXPECT_EQ(background.bitmap().size(), kScreen);
    fs::remove(file);
  }
  EXPECT_LT(peakKiB(), kBoundKiB);
}

}  // namespace
}  // namespace lantern
