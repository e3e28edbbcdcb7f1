// Pictures of which only a part can show (drawn unscaled larger than the
// window, tiled, mirrored, partly off the window), filtered and stretched on
// the way: what is drawn is what the whole picture draws, for every decoder.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <fstream>
#include <string>
#include <vector>

#include "PictureFixtures.h"
#include "ScratchFolder.h"
#include "TestApplication.h"
#include "core/Blit.h"
#include "show/Background.h"
#include "show/Blend.h"
#include "show/Filter.h"
#include "show/PictureLoader.h"

namespace lantern {
namespace {

namespace fs = std::filesystem;

// No two neighbouring pixels alike, so that a misplaced row or column shows.
Pixel patternPixel(int x, int y) {
  return 0xFF000000u | Pixel((x * 37 + y * 11) & 0xFF) << 16 | Pixel((x * 5 + y * 53) & 0xFF) << 8 |
         Pixel(((x ^ y) * 7) & 0xFF);
}

std::string qtBytes(Size size, const char* format) {
  QImage img(size.width, size.height, QImage::Format_RGB32);
  for (int y = 0; y < size.height; ++y)
    for (int x = 0; x < size.width; ++x) img.setPixel(x, y, patternPixel(x, y));
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(img.save(&buffer, format)) << format;
  return {data.constData(), std::size_t(data.size())};
}

// Bottom-up rows of runs, a jump over pixels and rows, then the end of the
// bitmap well before its top: unreached rows take colour 0.
std::string runLengthBytes(Size size) {
  std::vector<std::uint8_t> codes;
  for (int y = 0; y < size.height / 2; ++y) {
    for (int x = 0; x < size.width;) {
      const int n = std::min(size.width - x, 2 + (x + y) % 5);
      codes.insert(codes.end(), {std::uint8_t(n), std::uint8_t(1 + (x + 3 * y) % 15)});
      x += n;
    }
    codes.insert(codes.end(), {0, 0});
    if (y == 5) codes.insert(codes.end(), {0, 2, 7, 3, 4, 9, 0, 0});  // jump 7 right, 3 up
  }
  codes.insert(codes.end(), {0, 1});
  return testing::rleBmp(size.width, size.height, 8, codes);
}

struct Format {
  const char* name;
  PictureFormat format;
  std::string bytes;
  bool inOrder = true;  // rows arrive top to bottom (not interlaced, no jumps)
};

std::vector<Format> formats() {
  const Size own{61, 47};
  const auto alpha = [](int x, int y) { return (patternPixel(x, y) & 0x00FFFFFFu) | Pixel(128 + (x * y) % 128) << 24; };
  return {
      {"bmp", PictureFormat::Bmp, qtBytes(own, "bmp")},
      {"rle8", PictureFormat::Bmp, runLengthBytes(own), false},
      {"png", PictureFormat::Png, testing::pngBytes(own, patternPixel, false, true)},
      {"png interlaced with alpha", PictureFormat::Png, testing::pngBytes(own, alpha, true), false},
      {"gif", PictureFormat::Gif, testing::gifBytes({own, Rect::fromSize(own)})},
      {"gif interlaced in a larger canvas",
       PictureFormat::Gif, testing::gifBytes({own, {3, 5, 50, 40}, true}), false},
      {"jpeg", PictureFormat::Jpeg, qtBytes(own, "jpeg")},
      {"tiff", PictureFormat::Tiff, qtBytes(own, "tiff")},
      {"ico", PictureFormat::Ico, qtBytes({40, 36}, "ico")},
  };
}

// A mask of another size, so that it is scaled differently from the picture.
std::string maskBytes() {
  return testing::pngBytes({150, 110}, [](int x, int y) { return 0xFF000000u | Pixel((x * 3 + y * 5) & 0xFF) * 0x010101u; },
                           false, true);
}

class PictureParts : public ::testing::Test {
 protected:
  void SetUp() override { testing::ensureApplication<QGuiApplication>(); }
  testing::ScratchFolder scratch_{"ls-parts"};
};

// The columns and rows of r of the bitmap.
Bitmap32 crop(const Bitmap32& b, Rect r) {
  Bitmap32 out(r.width(), r.height());
  copyRect(out, {0, 0}, b, r);
  return out;
}

TEST_F(PictureParts, TheKeptPartDrawsAsTheWholePicture) {
  constexpr Size kWindow{24, 20};
  // Where the picture goes in the window, as a size mode places it (w, h:
  // its own size).
  struct Placement {
    const char* name;
    Rect (*rect)(int w, int h);
    PictureFilter filter;
    bool stretched = false;  // on the way, when rows arrive in order
  };
  constexpr PictureFilter kNone = PictureFilter::None, kMirror = PictureFilter::Mirror, kGrey = PictureFilter::Grey;
  const Placement placements[] = {
      {"centred unscaled", [](int w, int h) { return Rect::fromXYWH((24 - w) / 2, (20 - h) / 2, w, h); }, kNone},
      {"at a random place", [](int w, int h) { return Rect::fromXYWH(-w + 30, -7, w, h); }, kNone},
      {"centred mirrored", [](int w, int h) { return Rect::fromXYWH((24 - w) / 2, (20 - h) / 2, w, h); }, kMirror},
      {"at a corner mirrored", [](int w, int h) { return Rect::fromXYWH(-3, 2, w, h); }, kMirror},
      {"shrunk past twice, partly off", [](int w, int h) { return Rect::fromXYWH(-5, 9, w / 3, h / 3); }, kNone},
      {"enlarged, partly off", [](int w, int h) { return Rect::fromXYWH(-40, -33, w * 2, h * 2); }, kMirror},
      {"off the window", [](int w, int h) { return Rect::fromXYWH(30, 0, w, h); }, kNone},
      // Stretched on the way: shrunk twice or less in a direction.
      {"shrunk twice, grey", [](int w, int h) { return Rect::fromXYWH(1, 0, (w + 1) / 2, (h + 1) / 2); }, kGrey, true},
      {"shrunk a third, mirrored, partly off", [](int w, int h) { return Rect::fromXYWH(-5, -3, w * 2 / 3, h * 2 / 3); },
       kMirror, true},
      {"shrunk a little, grey, partly off", [](int w, int h) { return Rect::fromXYWH(-2, 3, w - 7, h - 3); }, kGrey,
       true},
      {"narrowed past twice, shortened a third", [](int w, int h) { return Rect::fromXYWH(2, -4, w / 3, h * 2 / 3); },
       kMirror, true},
      {"narrowed a third, heightened", [](int w, int h) { return Rect::fromXYWH(0, -9, w * 2 / 3, h + 5); }, kNone,
       true},
  };
  const PictureLoader loader;
  const fs::path maskFile = scratch_.write("mask.png", maskBytes());
  for (const Format& f : formats()) {
    const fs::path file = scratch_.write("picture", f.bytes);
    const Size own = loader.probe(file, f.format);
    for (const Placement& p : placements) {
      SCOPED_TRACE(std::string(f.name) + ", " + p.name);
      const Rect rect = p.rect(own.width, own.height);
      Bitmap32 whole, wholeMask;
      loader.load(file, f.format, whole, rect.size());
      ApplyFilter(whole, int(p.filter));
      loader.load(maskFile, PictureFormat::Png, wholeMask, rect.size(), PictureUse::Mask);

      const Rect seen = Rect::fromSize(kWindow).intersected(rect).translated(-rect.left, -rect.top);
      PicturePart part, mask;
      payload::FileBytes bytes(file.string()), maskSource(maskFile.string());
      EXPECT_EQ(loader.load(bytes, f.format, part, rect.size(), {seen, p.filter}), own);
      loader.load(maskSource, PictureFormat::Png, mask, rect.size(), {seen}, PictureUse::Mask);
      EXPECT_LE(part.pixels.pixelCount(), std::size_t(kWindow.width) * kWindow.height * 4);
      // The part of the picture as kept, or of the picture as drawn: never
      // more than the window's pixels then.
      if (p.stretched && f.inOrder) {
        EXPECT_EQ(part.whole, rect.size());
      }
      if (part.whole == whole.size()) {
        EXPECT_TRUE(part.pixels == crop(whole, part.rect()));
      } else {
        EXPECT_EQ(part.whole, rect.size());
        EXPECT_LE(part.pixels.pixelCount(), std::size_t(kWindow.width) * kWindow.height);
      }
      if (mask.whole == wholeMask.size()) {
        EXPECT_TRUE(mask.pixels == crop(wholeMask, mask.rect()));
      }

      for (const bool masked : {false, true}) {
        Bitmap32 expected(kWindow.width, kWindow.height, 0xFF336699), got(expected);
        BlendPicture(whole, expected, rect, masked ? &wholeMask : nullptr);
        BlendPicture(part, got, rect, masked ? &mask : nullptr);
        EXPECT_TRUE(got == expected) << "masked " << masked;
      }
    }

    // As a tiled background: the top-left window-sized part alone.
    SCOPED_TRACE(std::string(f.name) + " tiled");
    Bitmap32 whole;
    loader.load(file, f.format, whole);
    PicturePart part;
    payload::FileBytes bytes(file.string());
    loader.load(bytes, f.format, part, {}, {Rect::fromSize(kWindow)});
    EXPECT_EQ(part.rect(), Rect::fromSize(kWindow).clippedTo(own));
    Bitmap32 expected(kWindow.width, kWindow.height, 0xFF336699), got(expected);
    DrawBackgroundPicture(expected, kWindow.width, kWindow.height, int(BackPictureMode::Tile), whole);
    DrawBackgroundPicture(got, kWindow.width, kWindow.height, int(BackPictureMode::Tile), part.pixels, own);
    EXPECT_TRUE(got == expected);
  }
}

// A part is read down to its last row: damage below it fails nothing (none
// of it would show), damage in it or above it fails the load, and so does
// damage anywhere in a whole load.
TEST_F(PictureParts, DamageBelowTheShownPartFailsNothing) {
  constexpr Size kWindow{24, 20};
  constexpr Size kOwn{61, 2000};  // PNG: several IDAT chunks (libpng reads one whole)
  // Formats whose decoders fail on a file that ends early (JPEG only when
  // told to refuse damaged data), or, where the file's directory comes
  // last (TIFF), whose middle third is overwritten.
  struct Case {
    const char* name;
    PictureFormat format;
    std::string bytes;
    DamagedData damaged;
    bool overwritten = false;
  };
  const auto tiff = [&](testing::TiffLayout l) {
    const fs::path file = scratch_.path() / "p.tif";
    testing::writeTiff(file, kOwn, l, [](int x, int y, int s) {
      return s < 3 ? (patternPixel(x, y) >> (16 - 8 * s)) & 0xFF : Pixel(x + y) & 0xFF;
    });
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  const Case cases[] = {
      {"png", PictureFormat::Png, testing::pngBytes(kOwn, patternPixel, false, true), DamagedData::Tolerate},
      {"jpeg", PictureFormat::Jpeg, qtBytes(kOwn, "jpeg"), DamagedData::Refuse},
      {"tiff strips", PictureFormat::Tiff, tiff({}), DamagedData::Tolerate, true},
      {"tiff LZW strips", PictureFormat::Tiff, tiff({.compression = COMPRESSION_LZW}), DamagedData::Tolerate, true},
      {"tiff tiles", PictureFormat::Tiff, tiff({.tile = {16, 16}}), DamagedData::Tolerate, true},
      {"tiff tiles through libtiff's conversion", PictureFormat::Tiff,
       tiff({.samples = 4, .photometric = PHOTOMETRIC_SEPARATED, .tile = {16, 16}}), DamagedData::Tolerate, true},
  };
  // Where the picture lies in the window.
  struct Placement {
    const char* name;
    Rect rect;
    bool loads;
  };
  const Placement placements[] = {
      {"top rows (tiled, or placed at the top)", Rect::fromSize(kOwn), true},
      {"middle rows (centred)", Rect::fromXYWH(-18, (kWindow.height - kOwn.height) / 2, 61, 2000), false},
      {"bottom rows", Rect::fromXYWH(0, kWindow.height - kOwn.height, 61, 2000), false},
  };
  for (const Case& c : cases) {
    const PictureLoader loader(PictureLoader::kDefaultMaxPixels, c.damaged);
    // The first third of the file: the top rows are intact, the rest is lost.
    const fs::path intact = scratch_.write("intact", c.bytes);
    std::string spoilt = c.bytes.substr(0, c.bytes.size() / 3);
    if (c.overwritten) spoilt = spoilt + std::string(c.bytes.size() / 3, '\xFF') + c.bytes.substr(2 * spoilt.size());
    const fs::path damaged = scratch_.write("damaged", spoilt);
    Bitmap32 whole;
    loader.load(intact, c.format, whole);
    for (const Placement& p : placements) {
      SCOPED_TRACE(std::string(c.name) + ", " + p.name);
      const Rect seen = Rect::fromSize(kWindow).intersected(p.rect).translated(-p.rect.left, -p.rect.top);
      payload::FileBytes bytes(damaged.string());
      PicturePart part;
      if (p.loads) {
        EXPECT_EQ(loader.load(bytes, c.format, part, {}, {seen}), kOwn);
        EXPECT_TRUE(part.pixels == crop(whole, part.rect()));
      } else {
        EXPECT_THROW(loader.load(bytes, c.format, part, {}, {seen}), PictureError);
      }
    }
    SCOPED_TRACE(std::string(c.name) + ", whole");
    Bitmap32 out;
    EXPECT_THROW(loader.load(damaged, c.format, out), PictureError);
  }
}

// Tiles of a picture smaller than the window repeat it whole.
TEST_F(PictureParts, APictureSmallerThanTheWindowIsKeptWhole) {
  const PictureLoader loader;
  const fs::path file = scratch_.write("small.png", testing::pngBytes({7, 5}, patternPixel, false, true));
  payload::FileBytes bytes(file.string());
  PicturePart part;
  loader.load(bytes, PictureFormat::Png, part, {}, {Rect{0, 0, 24, 20}});
  EXPECT_EQ(part.rect(), (Rect{0, 0, 7, 5}));
  EXPECT_EQ(part.whole, (Size{7, 5}));
}

}  // namespace
}  // namespace lantern
