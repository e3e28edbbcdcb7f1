// The row decoders against the pictures Qt's readers make of the same files
// (what the show drew before they existed): equal at full size, within one
// step of rounding when shrunk on the way. Plus the files Qt reads badly:
// truncated, damaged and lying ones.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <filesystem>
#include <fstream>
#include <optional>
#include <zlib.h>

#include "PictureFixtures.h"
#include "ScratchFolder.h"
#include "TestApplication.h"
#include "show/PictureLoader.h"
#include "show/PictureRows.h"

namespace lantern {
namespace {

namespace fs = std::filesystem;
using testing::GifLayout;

const char* qtName(PictureFormat f) {
  switch (f) {
    case PictureFormat::Gif: return "gif";
    case PictureFormat::Png: return "png";
    case PictureFormat::Bmp: return "bmp";
    case PictureFormat::Ico: return "ico";
    case PictureFormat::Tiff: return "tiff";
    default: return "";
  }
}

// What Qt decodes, premultiplied, then kept as PictureRows keeps it for
// `drawn` (rows in order, as the show used to pass Qt's picture on).
std::optional<Bitmap32> qtReference(const std::string& bytes, PictureFormat f, Size drawn) {
  QByteArray data(bytes.data(), qsizetype(bytes.size()));
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, qtName(f));
  QImage img;
  if (!reader.read(&img)) return std::nullopt;
  img.convertTo(QImage::Format_ARGB32_Premultiplied);
  Bitmap32 out;
  PictureRows rows(out, drawn);
  rows.begin({img.width(), img.height()});
  for (int y = 0; y < img.height(); ++y) {
    std::copy_n(reinterpret_cast<const Pixel*>(img.constScanLine(y)), img.width(), rows.next());
    rows.commit();
  }
  return out;
}

// The largest difference of one channel; -1 when the sizes differ.
int difference(const Bitmap32& a, const Bitmap32& b) {
  if (a.size() != b.size()) return -1;
  int most = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      for (int shift = 0; shift < 32; shift += 8)
        most = std::max(most, std::abs(int((a.pixel(x, y) >> shift) & 0xFF) - int((b.pixel(x, y) >> shift) & 0xFF)));
  return most;
}

class PictureDecoders : public ::testing::Test {
 protected:
  void SetUp() override { ::lantern::testing::ensureApplication<QGuiApplication>(); }

  fs::path write(const std::string& name, const std::string& bytes) { return scratch_.write(name, bytes); }

  // Loads the bytes at full size and at each of `drawn`, and compares with
  // Qt's picture of them (or of `reference`, the same pixels stored so that
  // Qt reads them right): exactly at full size and where rows pass in
  // order, within one step where interlaced rows are summed out of order.
  void expectAsQt(const std::string& name, const std::string& bytes, PictureFormat f,
                  std::initializer_list<Size> drawn, int tolerance, const std::string& reference = {}) {
    const fs::path p = write(name, bytes);
    for (const Size d : drawn) {
      SCOPED_TRACE(name + " drawn " + std::to_string(d.width) + "x" + std::to_string(d.height));
      const std::optional<Bitmap32> expected = qtReference(reference.empty() ? bytes : reference, f, d);
      ASSERT_TRUE(expected) << "Qt reads it";
      Bitmap32 out;
      EXPECT_EQ(PictureLoader().load(p, f, out, d), PictureLoader().probe(p, f));
      const int diff = difference(out, *expected);
      EXPECT_GE(diff, 0) << out.width() << "x" << out.height() << " against " << expected->width() << "x"
                         << expected->height();
      EXPECT_LE(diff, d.isEmpty() ? 0 : tolerance);
    }
  }

  ::lantern::testing::ScratchFolder scratch_{"ls-decoders"};
};

// A pattern that shows a misplaced row or column: index from both.
int pattern(int x, int y) { return (x * 7 + y * 3 + (x ^ y)) % 16; }

TEST_F(PictureDecoders, GifsAsQtDecodesThem) {
  struct Case {
    const char* name;
    GifLayout layout;
  };
  const Case cases[] = {
      {"plain", {{40, 30}, {0, 0, 40, 30}}},
      {"interlaced", {{40, 30}, {0, 0, 40, 30}, true}},
      {"frame inside the canvas on its background", {{40, 30}, {5, 3, 30, 20}, false, -1, 2}},
      {"interlaced frame inside", {{40, 30}, {5, 3, 30, 20}, true, -1, 9}},
      {"transparent colour", {{40, 30}, {5, 3, 30, 20}, false, 3, 2}},
      {"interlaced with transparency", {{40, 30}, {0, 0, 40, 30}, true, 7}},
      {"frame cut at the canvas's edges", {{30, 20}, {10, 5, 40, 30}, false}},
      {"local colour table", {{40, 30}, {0, 0, 40, 30}, false, -1, 0, true, true}},
      {"local table only, black background", {{40, 30}, {2, 2, 20, 20}, false, -1, 4, false, true}},
      {"background past the table is white", {{40, 30}, {2, 2, 20, 20}, false, -1, 200}},
      {"canvas of no size takes the frame's", {{0, 0}, {0, 0, 24, 16}}},
  };
  for (const Case& c : cases) {
    GifLayout layout = c.layout;
    layout.index = pattern;
    expectAsQt(std::string(c.name) + ".gif", testing::gifBytes(layout), PictureFormat::Gif,
               {Size{}, Size{9, 7}, Size{40, 12}, Size{5, 29}}, 1);
  }
}

TEST_F(PictureDecoders, GifsWithoutTheirDataOrLying) {
  GifLayout plain{{40, 30}, {0, 0, 40, 30}};
  plain.index = pattern;
  const std::string whole = testing::gifBytes(plain);
  GifLayout inter = plain;
  inter.interlaced = true;
  const std::string interlaced = testing::gifBytes(inter);

  // Cut in its pixel data: the lines it holds, the rest black, as Qt shows it.
  const std::string cut = whole.substr(0, whole.size() - 200);
  expectAsQt("cut.gif", cut, PictureFormat::Gif, {Size{}, Size{9, 7}}, 1);
  // Interlaced and cut: the lines of the passes that arrived, the rest black
  // (Qt repeats early passes' lines downwards).
  {
    const fs::path p = write("cut-interlaced.gif", interlaced.substr(0, 13 + 48 + 10 + 1 + 60));
    Bitmap32 out;
    ASSERT_EQ(PictureLoader().load(p, out), (Size{40, 30}));
    const Bitmap32 full = *qtReference(interlaced, PictureFormat::Gif, {});
    EXPECT_EQ(out.pixel(3, 0), full.pixel(3, 0));  // first pass
    EXPECT_EQ(out.pixel(3, 29), 0xFF000000u);      // last pass
  }
  // An interlaced frame taller than the canvas: its lines are where the
  // frame's own height puts them (Qt interlaces over the visible height).
  {
    GifLayout tall{{30, 20}, {10, 5, 40, 30}, true};
    tall.index = pattern;
    Bitmap32 out;
    ASSERT_EQ(PictureLoader().load(write("tall.gif", testing::gifBytes(tall)), out), (Size{30, 20}));
    for (const Point p : {Point{12, 6}, Point{29, 19}, Point{10, 12}}) {
      const GifColorType c = testing::gifGlobalColour(pattern(p.x - 10, p.y - 5));
      EXPECT_EQ(out.pixel(p.x, p.y), 0xFF000000u | Pixel(c.Red) << 16 | Pixel(c.Green) << 8 | c.Blue);
    }
  }
  // Refusing damaged data refuses it.
  {
    Bitmap32 out;
    EXPECT_THROW(PictureLoader(PictureLoader::kDefaultMaxPixels, DamagedData::Refuse)
                     .load(write("cut-refused.gif", cut), out),
                 PictureError);
    EXPECT_TRUE(out.isEmpty());
  }
  // Damaged LZW codes: whatever decoded, no crash, and the canvas's size.
  {
    std::string damaged = whole;
    for (std::size_t i = damaged.size() - 120; i < damaged.size() - 10; i += 7) damaged[i] = char(0xFF);
    Bitmap32 out;
    EXPECT_EQ(PictureLoader().load(write("damaged.gif", damaged), out, {9, 7}), (Size{40, 30}));
    EXPECT_EQ(out.size(), (Size{9, 7}));
  }

  // A 40 x 30 canvas whose frame claims 65535 x 65535 on a few bytes: the
  // canvas, its lines that arrived, black below, at once.
  {
    GifLayout huge{{40, 30}, {0, 0, 8, 2}};
    std::string bytes = testing::gifBytes(huge);
    const std::size_t desc = bytes.find(',');  // the image descriptor
    ASSERT_NE(desc, std::string::npos);
    bytes[desc + 5] = bytes[desc + 6] = bytes[desc + 7] = bytes[desc + 8] = char(0xFF);
    for (const Size d : {Size{}, Size{10, 10}}) {
      Bitmap32 out;
      EXPECT_EQ(PictureLoader().load(write("huge-frame.gif", bytes), out, d), (Size{40, 30}));
      EXPECT_EQ(out.pixel(out.width() - 1, out.height() - 1), 0xFF000000u);
    }
  }

  // Canvases over the cap, no colour table, no frame, no GIF: refused.
  struct Bad {
    const char* name;
    std::string bytes;
  };
  GifLayout over{{65535, 65535}, {0, 0, 4, 4}};
  GifLayout noTable{{8, 8}, {0, 0, 8, 8}, false, -1, 0, false, false};
  const Bad bad[] = {
      {"over the cap", testing::gifBytes(over)},
      {"no colour table", testing::gifBytes(noTable)},
      {"header only", whole.substr(0, 13 + 48)},
      {"not a GIF", "GIF87b" + whole.substr(6)},
      {"empty", ""},
  };
  for (const Bad& b : bad) {
    Bitmap32 out;
    EXPECT_THROW(PictureLoader().load(write("bad.gif", b.bytes), out, {10, 10}), PictureError) << b.name;
    EXPECT_TRUE(out.isEmpty()) << b.name;
  }
  EXPECT_EQ(PictureLoader().probe(write("over.gif", testing::gifBytes(over))), (Size{65535, 65535}));
}

TEST_F(PictureDecoders, PngsAsQtDecodesThem) {
  // Colours that change along both directions, some partly transparent.
  const auto colour = [](int x, int y) {
    return Pixel((x * 37 + y * 11) % 256) << 16 | Pixel((x * 5 + y * 53) % 256) << 8 | Pixel((x ^ y) * 9 % 256) |
           Pixel(x % 7 == 0 ? 0x80 : 0xFF) << 24;
  };
  struct Case {
    const char* name;
    Size size;
    bool interlaced, opaque;
  };
  const Case cases[] = {
      {"plain", {41, 29}, false, false},   {"interlaced", {41, 29}, true, false},
      {"interlaced opaque", {64, 48}, true, true}, {"interlaced, passes left empty", {3, 2}, true, false},
      {"interlaced one pixel", {1, 1}, true, true},
  };
  for (const Case& c : cases)
    expectAsQt(std::string(c.name) + ".png", testing::pngBytes(c.size, colour, c.interlaced, c.opaque),
               PictureFormat::Png, {Size{}, Size{9, 7}, Size{40, 12}, Size{5, 29}, Size{1, 1}}, 1);
}

// Every orientation tag: the rows as stored, as Qt gives them (it leaves the
// orientation to its caller), in strips of one row, a few rows, or one; grey
// and RGB (read a row at a time) and RGB with alpha (a strip at a time).
TEST_F(PictureDecoders, TiffsOfEveryOrientationAsQtDecodesThem) {
  const auto colour = [](int x, int y) {
    return Pixel(x % 7 == 0 ? 0x80 : 0xFF) << 24 | Pixel((x * 37 + y * 11) % 256) << 16 |
           Pixel((x * 5 + y * 53) % 256) << 8 | Pixel((x ^ y) * 9 % 256);
  };
  for (const int samples : {1, 3, 4}) {
    for (int orientation = 1; orientation <= 8; ++orientation) {
      for (const int rowsPerStrip : {1, 5, 29}) {
        const fs::path file = scratch_.path() / "p.tif";
        testing::writeTiff(file, {41, 29}, colour, orientation, rowsPerStrip, samples);
        std::ifstream in(file, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        expectAsQt(std::to_string(samples) + " samples, orientation " + std::to_string(orientation) +
                       ", strips of " + std::to_string(rowsPerStrip) + ".tif",
                   bytes, PictureFormat::Tiff, {Size{}, Size{9, 7}, Size{40, 12}}, 0);
      }
    }
  }
}

// Sample s of pixel (x, y) at that depth: every column of nine holds the
// extremes, the others spread over the whole range.
std::uint32_t tiffSample(int x, int y, int s, int bits) {
  const std::uint32_t most = (1u << bits) - 1;
  if (x % 9 == 0) return (y + s) % 2 ? most : 0;
  const std::uint32_t h = std::uint32_t(x) * 73856093u ^ std::uint32_t(y) * 19349663u ^ std::uint32_t(s) * 83492791u;
  return (h * 2654435761u >> 9) & most;
}

// A colour map of 2^bits entries of 16 bits each (red, green, blue), some
// of whose low bytes round up.
std::vector<std::uint16_t> colourMap(int bits) {
  const std::size_t n = std::size_t(1) << bits;
  std::vector<std::uint16_t> map(3 * n);
  for (std::size_t i = 0; i < map.size(); ++i) map[i] = std::uint16_t((i * 40503u + 0xFF00u) * 2654435761u >> 11);
  map[0] = 0xFF00;
  map[1] = 0x80FF;
  return map;
}

// Layouts beyond 8-bit RGB and grey strips, each as Qt's reader makes it:
// tiles (edge tiles cut by the picture's size), 16-bit samples, colour
// maps, bilevel and few-bit grey, CMYK, YCbCr in JPEG, separate planes;
// alpha of every kind. Tiles of grey with an extra sample, whose edge
// tiles libtiff's conversion misplaces (it steps over a tile's unused
// columns as if each pixel were one sample), show what Qt shows of the same
// pixels in strips.
TEST_F(PictureDecoders, TiffsOfEveryLayoutAsQtDecodesThem) {
  using L = testing::TiffLayout;
  constexpr std::uint16_t kGrey = PHOTOMETRIC_MINISBLACK;
  constexpr int kUnassoc = EXTRASAMPLE_UNASSALPHA, kAssoc = EXTRASAMPLE_ASSOCALPHA, kAny = EXTRASAMPLE_UNSPECIFIED;
  constexpr Size kTile{16, 16}, kWide{32, 16};
  struct Case {
    const char* name;
    L layout;
    bool qtMisplacesEdgeTiles = false;
  };
  const Case cases[] = {
      {"tiled RGB", {.tile = kTile}},
      {"tiled RGB, wide tiles, bottom-up", {.orientation = ORIENTATION_BOTLEFT, .tile = kWide}},
      {"tiled RGB with alpha", {.samples = 4, .extra = kUnassoc, .tile = kTile}},
      {"tiled RGB with premultiplied alpha", {.samples = 4, .extra = kAssoc, .orientation = 6, .tile = kTile}},
      {"tiled RGB with unspecified alpha", {.samples = 4, .extra = kAny, .tile = kTile}},
      {"tiled grey", {.samples = 1, .photometric = kGrey, .tile = kWide}},
      {"tiled grey with alpha", {.samples = 2, .photometric = kGrey, .extra = kUnassoc, .tile = kTile}, true},
      {"tiled 16-bit grey with alpha, white is zero",
       {.samples = 2, .bits = 16, .photometric = PHOTOMETRIC_MINISWHITE, .extra = kUnassoc, .tile = kWide}, true},
      {"strips of grey with alpha", {.samples = 2, .photometric = kGrey, .extra = kUnassoc}},
      {"strips of four samples, no extra tag", {.samples = 4, .rowsPerStrip = 7}},
      {"strips of RGB with unspecified alpha", {.samples = 4, .extra = kAny, .rowsPerStrip = 3}},
      {"16-bit grey strips", {.samples = 1, .bits = 16, .photometric = kGrey}},
      {"16-bit grey tiles", {.samples = 1, .bits = 16, .photometric = kGrey, .tile = kTile}},
      {"16-bit RGB strips", {.bits = 16, .rowsPerStrip = 29}},
      {"16-bit RGB tiles", {.bits = 16, .orientation = 3, .tile = kWide}},
      {"16-bit RGB with alpha", {.samples = 4, .bits = 16, .extra = kUnassoc}},
      {"16-bit RGB with alpha, tiles", {.samples = 4, .bits = 16, .extra = kUnassoc, .tile = kTile}},
      {"16-bit RGB with premultiplied alpha", {.samples = 4, .bits = 16, .extra = kAssoc, .rowsPerStrip = 1}},
      {"16-bit RGB with unspecified alpha", {.samples = 4, .bits = 16, .extra = kAny}},
      {"16-bit grey with alpha", {.samples = 2, .bits = 16, .photometric = kGrey, .extra = kUnassoc}},
      {"RGB with alpha, differences of neighbours",
       {.samples = 4, .extra = kUnassoc, .rowsPerStrip = 29, .predictor = PREDICTOR_HORIZONTAL}},
      {"16-bit RGB with alpha, big-endian, differences of neighbours",
       {.samples = 4, .bits = 16, .extra = kUnassoc, .rowsPerStrip = 7, .predictor = PREDICTOR_HORIZONTAL,
        .bigEndian = true}},
      {"16-bit grey, big-endian", {.samples = 1, .bits = 16, .photometric = kGrey, .bigEndian = true}},
      {"16-bit grey tiles, big-endian",
       {.samples = 1, .bits = 16, .photometric = kGrey, .tile = kTile, .bigEndian = true}},
      {"RGB in LZW strips", {.compression = COMPRESSION_LZW, .predictor = PREDICTOR_HORIZONTAL}},
      {"16-bit RGB in one LZW strip, big-endian",
       {.bits = 16, .rowsPerStrip = 29, .compression = COMPRESSION_LZW, .bigEndian = true}},
      {"grey in uncompressed strips", {.samples = 1, .photometric = kGrey, .compression = COMPRESSION_NONE}},
      {"8-bit palette", {.samples = 1, .photometric = PHOTOMETRIC_PALETTE, .colormap = colourMap(8)}},
      {"8-bit palette tiles",
       {.samples = 1, .photometric = PHOTOMETRIC_PALETTE, .tile = kTile, .colormap = colourMap(8)}},
      {"4-bit palette", {.samples = 1, .bits = 4, .photometric = PHOTOMETRIC_PALETTE, .colormap = colourMap(4)}},
      {"4-bit palette of 8-bit entries", {.samples = 1, .bits = 4, .photometric = PHOTOMETRIC_PALETTE,
                                          .colormap = std::vector<std::uint16_t>(48, 0xC3)}},
      {"2-bit palette tiles",
       {.samples = 1, .bits = 2, .photometric = PHOTOMETRIC_PALETTE, .tile = kTile, .colormap = colourMap(2)}},
      {"1-bit palette", {.samples = 1, .bits = 1, .photometric = PHOTOMETRIC_PALETTE, .colormap = colourMap(1)}},
      {"8-bit grey, white is zero", {.samples = 1, .photometric = PHOTOMETRIC_MINISWHITE}},
      {"bilevel", {.samples = 1, .bits = 1, .photometric = kGrey}},
      {"bilevel, white is zero, tiles", {.samples = 1, .bits = 1, .photometric = PHOTOMETRIC_MINISWHITE, .tile = kTile}},
      {"4-bit grey", {.samples = 1, .bits = 4, .photometric = kGrey}},
      {"2-bit grey, white is zero, tiles", {.samples = 1, .bits = 2, .photometric = PHOTOMETRIC_MINISWHITE, .tile = kTile}},
      {"CMYK", {.samples = 4, .photometric = PHOTOMETRIC_SEPARATED}},
      {"CMYK tiles", {.samples = 4, .photometric = PHOTOMETRIC_SEPARATED, .tile = kTile}},
      {"CMYK with alpha", {.samples = 5, .photometric = PHOTOMETRIC_SEPARATED, .extra = kUnassoc}},
      {"YCbCr in JPEG strips", {.photometric = PHOTOMETRIC_YCBCR, .compression = COMPRESSION_JPEG}},
      {"YCbCr in JPEG tiles",
       {.photometric = PHOTOMETRIC_YCBCR, .tile = kWide, .compression = COMPRESSION_JPEG}},
      {"RGB in separate planes", {.planar = PLANARCONFIG_SEPARATE}},
      {"RGB with alpha in separate planes, tiles",
       {.samples = 4, .extra = kUnassoc, .tile = kTile, .planar = PLANARCONFIG_SEPARATE}},
  };
  const auto tiff = [&](const L& layout) {
    const fs::path file = scratch_.path() / "p.tif";
    testing::writeTiff(file, {41, 29}, layout, [&](int x, int y, int s) { return tiffSample(x, y, s, layout.bits); });
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  for (const Case& c : cases) {
    L strips = c.layout;
    strips.tile = {};
    expectAsQt(std::string(c.name) + ".tif", tiff(c.layout), PictureFormat::Tiff, {Size{}, Size{9, 7}, Size{40, 12}}, 0,
               c.qtMisplacesEdgeTiles ? tiff(strips) : std::string());
  }
}

// Bitmaps of every depth under Windows' info header of 40 bytes and OS/2's
// of 64 (whose masks, as Qt reads it, follow the header). 16-bit pixels
// are scaled to 8 bits exactly (Qt shifts them: 31 becomes 248), the same
// under both. Headers of other sizes that neither reads fail at the probe
// as at the load; those of 52 and 56 bytes, which Qt does not read, are
// sized by their own header.
TEST_F(PictureDecoders, BitmapsOfWindowsAndOs2InfoHeadersAsQtDecodesThem) {
  constexpr int kW = 13, kH = 5;
  std::vector<std::uint32_t> indexes, v15, v16, v24, v32;
  for (int i = 0; i < kW * kH; ++i) {
    const std::uint32_t h = std::uint32_t(i + 1) * 2654435761u;
    indexes.push_back(std::uint32_t(pattern(i % kW, i / kW)));
    v15.push_back(h >> 17);
    v16.push_back(h >> 16);
    v24.push_back(h >> 8);
    v32.push_back(h);
  }
  std::vector<std::uint32_t> bits1;
  for (std::uint32_t v : indexes) bits1.push_back(v & 1);
  std::vector<std::uint32_t> palette;
  for (std::uint32_t i = 0; i < 16; ++i) palette.push_back((i * 0x3C5A17u + 0x102030u) & 0xFFFFFFu);
  struct Case {
    const char* name;
    int bpp;
    const std::vector<std::uint32_t>& values;
    std::vector<std::uint32_t> masks, palette;
    bool topDown = false;
    bool asQt = true;
  };
  const Case cases[] = {
      {"1-bit", 1, bits1, {}, {0x000000, 0xFFFFFF}},
      {"4-bit", 4, indexes, {}, palette},
      {"8-bit, top-down", 8, indexes, {}, palette, true},
      {"16-bit", 16, v15, {}, {}, false, false},
      {"16-bit, 565 masks", 16, v16, {0xF800, 0x07E0, 0x001F}, {}, false, false},
      {"24-bit", 24, v24, {}, {}},
      {"24-bit, top-down", 24, v24, {}, {}, true},
      {"32-bit", 32, v32, {}, {}},
      {"32-bit, masks", 32, v32, {0x00FF0000, 0x0000FF00, 0x000000FF}, {}},
  };
  for (const Case& c : cases) {
    const auto bytes = [&](int info) { return testing::bmpBytes(kW, kH, c.bpp, c.values, c.masks, c.palette, c.topDown, info); };
    if (c.asQt) {
      for (const int info : {40, 64})
        expectAsQt(std::string(c.name) + ", info header of " + std::to_string(info) + ".bmp", bytes(info),
                   PictureFormat::Bmp, {Size{}, Size{5, 2}}, 0);
    } else {
      Bitmap32 windows, os2;
      PictureLoader().load(write("w.bmp", bytes(40)), windows);
      PictureLoader().load(write("o.bmp", bytes(64)), os2);
      EXPECT_EQ(windows.size(), (Size{kW, kH})) << c.name;
      EXPECT_TRUE(os2 == windows) << c.name;
    }
  }

  for (const int info : {16, 20, 100}) {
    const fs::path p = write("odd.bmp", testing::bmpBytes(kW, kH, 24, v24, {}, {}, false, info));
    Bitmap32 out;
    EXPECT_THROW(PictureLoader().load(p, out), PictureError) << info;
    EXPECT_THROW((void)PictureLoader().probe(p), PictureError) << info;
  }
  for (const int info : {52, 56}) {
    const fs::path p = write("v2.bmp", testing::bmpBytes(kW, kH, 24, v24, {}, {}, false, info));
    Bitmap32 out;
    EXPECT_EQ(PictureLoader().load(p, out), (Size{kW, kH})) << info;
    EXPECT_EQ(PictureLoader().probe(p), (Size{kW, kH})) << info;
  }
}

TEST_F(PictureDecoders, InterlacedPngsWithoutTheirDataOrLying) {
  const std::string whole =
      testing::pngBytes({64, 48}, [](int x, int y) { return 0xFF000000u | Pixel(x * 4) << 8 | Pixel(y * 5); }, true);
  // Cut in the data, damaged data, and a header claiming 14000 x 14000 on a
  // few bytes: refused, as a non-interlaced PNG is.
  std::string damaged = whole;
  const std::size_t idat = damaged.find("IDAT");
  for (std::size_t i = idat + 20; i < idat + 60; ++i) damaged[i] = char(0x55);
  std::string lying = whole;
  const std::size_t ihdr = lying.find("IHDR") + 4;
  for (std::size_t i : {ihdr, ihdr + 4}) {
    lying[i] = 0;
    lying[i + 1] = 0;
    lying[i + 2] = char(14000 >> 8);
    lying[i + 3] = char(14000 & 0xFF);
  }
  const std::uint32_t crc = std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(&lying[ihdr - 4]), 17));
  for (int i = 0; i < 4; ++i) lying[ihdr + 13 + std::size_t(i)] = char(crc >> (24 - 8 * i));
  const std::pair<const char*, std::string> bad[] = {
      {"cut", whole.substr(0, whole.size() / 2)}, {"damaged", damaged}, {"lying", lying}};
  for (const auto& [name, bytes] : bad)
    for (const Size d : {Size{}, Size{100, 100}}) {
      Bitmap32 out;
      EXPECT_THROW(PictureLoader().load(write("bad.png", bytes), out, d), PictureError) << name;
      EXPECT_TRUE(out.isEmpty()) << name;
    }
}

using testing::rleBmp;

TEST_F(PictureDecoders, RunLengthBitmapsAsQtDecodesThem) {
  // Rows bottom-up: 0 0 ends a line, 0 1 the bitmap, 0 2 dx dy jumps,
  // 0 n ... literal pixels padded to a word, n v a run.
  struct Case {
    const char* name;
    int w, h, bpp;
    std::vector<std::uint8_t> codes;
  };
  const std::vector<std::uint8_t> whole8 = {3, 5, 0, 3, 1, 2, 3, 0, 0, 0,  // row 3 from the top: run, literal
                                            6, 7, 0, 0, 2, 9, 0, 4, 10, 11, 12, 13, 0, 0,
                                            1, 4, 1, 6, 1, 8, 1, 9, 1, 10, 1, 11, 0, 0, 6, 14, 0, 1};
  const Case cases[] = {
      {"rle8", 6, 4, 8, whole8},
  };
  for (const Case& c : cases)
    expectAsQt(std::string(c.name) + ".bmp", rleBmp(c.w, c.h, c.bpp, c.codes), PictureFormat::Bmp,
               {Size{}, Size{2, 1}, Size{1, 1}}, 1);

  // Pixels the codes skip or never reach: colour 0 (Qt leaves them as its
  // memory happened to be); the coded ones as Qt has them.
  const Case gaps[] = {
      {"rle8 jumps over pixels and rows", 6, 5, 8, {2, 3, 0, 2, 2, 1, 2, 4, 0, 0, 0, 2, 1, 2, 3, 5, 0, 1}},
      {"rle8 without its end", 6, 4, 8, {3, 5, 0, 3, 1, 2, 3, 0, 0, 0, 6, 7}},
      {"rle8 cut in a literal", 6, 4, 8, {3, 5, 0, 5, 1, 2}},
      // Runs alternate two nibbles; literals hold two pixels a byte.
      {"rle4", 7, 3, 4, {7, 0x12, 0, 0, 0, 5, 0x34, 0x56, 0x70, 0, 0, 0, 0, 3, 0xAB, 0xC0, 0, 0, 2, 0xEF, 0, 1}},
  };
  for (const Case& c : gaps) {
    const std::string bytes = rleBmp(c.w, c.h, c.bpp, c.codes);
    Bitmap32 out;
    ASSERT_EQ(PictureLoader().load(write("gaps.bmp", bytes), out), (Size{c.w, c.h})) << c.name;
    EXPECT_EQ(out.pixel(c.w - 1, 0), 0xFF808080u) << c.name;
    if (const std::optional<Bitmap32> qt = qtReference(bytes, PictureFormat::Bmp, {}))
      for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x)
          if (out.pixel(x, y) != 0xFF808080u) {
            EXPECT_EQ(out.pixel(x, y), qt->pixel(x, y)) << c.name << " " << x << "," << y;
          }
  }

  // A run past the row's end is cut there (Qt's reader lets it run on).
  {
    Bitmap32 out;
    ASSERT_EQ(PictureLoader().load(write("runs.bmp", rleBmp(8, 2, 8, {20, 3, 0, 0, 2, 4, 9, 6, 0, 1})), out),
              (Size{8, 2}));
    for (int x = 0; x < 8; ++x) {
      EXPECT_EQ(out.pixel(x, 0), 0xFF000000u | Pixel((x < 2 ? 4 : 6) * 0x0F1E2D)) << x;
      EXPECT_EQ(out.pixel(x, 1), 0xFF000000u | Pixel(3 * 0x0F1E2D)) << x;
    }
  }

  // A header claiming 14000 x 14000 over a few codes: shrunk as drawn, the
  // rows it never reaches in colour 0.
  Bitmap32 out;
  EXPECT_EQ(PictureLoader().load(write("lying.bmp", rleBmp(14000, 14000, 8, {2, 3, 0, 1})), out, {100, 100}),
            (Size{14000, 14000}));
  EXPECT_EQ(out.pixel(50, 50), 0xFF808080u);
  // Other depths cannot be run-length coded.
  std::string bad = rleBmp(6, 4, 8, whole8);
  bad[28] = 24;
  EXPECT_THROW(PictureLoader().load(write("bad.bmp", bad), out), PictureError);
}

TEST_F(PictureDecoders, IconsAsQtDecodesThem) {
  const auto colour = [](int x, int y) {
    return Pixel((x * 37 + y * 11) % 256) << 16 | Pixel((x * 5 + y * 53) % 256) << 8 | Pixel((x ^ y) * 9 % 256) |
           Pixel(x % 5 == 0 ? 0x40 * (y % 4) : 0xFF) << 24;
  };
  const auto index = [](int x, int y) { return Pixel(pattern(x, y) * 17); };
  const auto holes = [](int x, int y) { return (x + 2 * y) % 5 == 0 || x == 0; };
  const auto none = [](int, int) { return false; };
  using testing::iconDib;
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"32-bit", testing::icoBytes({{{19, 13}, iconDib({19, 13}, 32, colour, none)}})},
      {"32-bit with a mask", testing::icoBytes({{{16, 16}, iconDib({16, 16}, 32, colour, holes)}})},
      // The mask of a 24-bit entry left unused, as Qt leaves it.
      {"24-bit with a mask", testing::icoBytes({{{17, 9}, iconDib({17, 9}, 24, colour, holes)}})},
      {"8-bit with a mask", testing::icoBytes({{{21, 11}, iconDib({21, 11}, 8, index, holes)}})},
      {"4-bit with a mask", testing::icoBytes({{{13, 7}, iconDib({13, 7}, 4, index, holes)}})},
      {"1-bit with a mask", testing::icoBytes({{{35, 4}, iconDib({35, 4}, 1, index, holes)}})},
      {"png", testing::icoBytes({{{41, 29}, testing::pngBytes({41, 29}, colour, false)}})},
      {"cursor", testing::icoBytes({{{12, 12}, iconDib({12, 12}, 8, index, holes)}}, 2)},
      {"several", testing::icoBytes({{{16, 16}, iconDib({16, 16}, 8, index, holes)},
                                     {{32, 32}, iconDib({32, 32}, 32, colour, none)},
                                     {{0, 0}, testing::pngBytes({256, 256}, colour, false)}})},
      {"several, png first", testing::icoBytes({{{0, 0}, testing::pngBytes({256, 256}, colour, false)},
                                                {{16, 16}, iconDib({16, 16}, 8, index, holes)}})},
  };
  for (const Case& c : cases)
    expectAsQt(std::string(c.name) + ".ico", c.bytes, PictureFormat::Ico, {Size{}, Size{7, 5}}, 1);
}

// An entry whose embedded header claims more than the entry or the file
// holds fails cleanly, as does a directory pointing outside the file.
TEST_F(PictureDecoders, IconsWithoutTheirDataOrLying) {
  const auto grey = [](int, int) { return Pixel(0xFF808080u); };
  const auto none = [](int, int) { return false; };
  std::string tall = testing::iconDib({16, 16}, 8, grey, none);
  tall[8] = char(0xFE);  // 65534 rows claimed, image and mask
  tall[9] = char(0xFF);
  std::string wide = tall;
  wide[4] = char(0xFF);
  wide[5] = char(0xFF);
  std::string pngClaim = testing::pngBytes({16, 16}, grey, false);
  pngClaim[16 + 2] = char(0x36);  // 14000 wide (CRC left wrong)
  pngClaim[16 + 3] = char(0xB0);
  const std::string good = testing::icoBytes({{{16, 16}, testing::iconDib({16, 16}, 8, grey, none)}});
  std::string outside = good;
  outside[18] = char(0x7F);  // the entry's offset past the end
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"dib claiming 65534 rows", testing::icoBytes({{{16, 16}, tall}})},
      {"dib claiming 65535 x 32767", testing::icoBytes({{{16, 16}, wide}})},
      {"png claiming 14000 wide", testing::icoBytes({{{16, 16}, pngClaim}})},
      {"mask cut short", good.substr(0, good.size() - 4)},
      {"entry outside the file", outside},
      {"no entries", good.substr(0, 4) + std::string(2, '\0')},
      {"not an icon", "\x01" + good.substr(1)},
  };
  for (const Case& c : cases) {
    Bitmap32 out;
    EXPECT_THROW(PictureLoader().load(write("bad.ico", c.bytes), out), PictureError) << c.name;
    EXPECT_TRUE(out.isEmpty()) << c.name;
  }
}

}  // namespace
}  // namespace lantern
