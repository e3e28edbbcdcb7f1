/*
 * Tests the command that makes a picture the desktop wallpaper. WallpaperCommand writes "Screen
 * Saver Wallpaper.bmp" into its data folder, records the choice in a settings store and hands the
 * file to a WallpaperSetter, sending failures to a report callback or, without one, to stderr. The
 * fixture gives each test a fresh temporary folder for its input pictures and builds every command
 * from the same memory store, recording setter and PictureLoader, so calls add up across presses.
 * The tests cover converted bytes, byte-for-byte copies of BMP input, a disk budget, layouts and
 * stored keys, failures that leave nothing behind, and the message drawn on a view.
 */
#include <gtest/gtest.h>

#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include <QBuffer>
#include <QImageWriter>

#include "PictureFixtures.h"
#include "TestApplication.h"
#include "wallpaper/Wallpaper.h"
#include "wallpaper/WallpaperFile.h"

namespace lantern {
namespace {

namespace fs = std::filesystem;

// A fake setter that records every call and returns answer, which is success unless a test changes
// it.
struct RecordingSetter final : WallpaperSetter {
  struct Call {
    fs::path file;
    WallpaperLayout layout;
  };
  WallpaperSetResult setWallpaper(const fs::path& file, WallpaperLayout layout) override {
    calls.push_back({file, layout});
    return answer;
  }
  std::vector<Call> calls;
  WallpaperSetResult answer{true, {}};
};

// Reads a whole file as a string of bytes; a missing file gives an empty string because the stream
// fails at once.
std::string readBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class WallpaperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::ensureApplication<QGuiApplication>();
    // The folder is named by process id and test name so that tests and parallel runs never share
    // one. Removing it first keeps leftovers out of the file counts the tests check.
    root_ = fs::temp_directory_path() /
            ("ls-wallpaper-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_ / "items");
  }
  void TearDown() override { fs::remove_all(root_); }

  // An odd-sized picture with distinct rows and columns, so a wrong row
  // padding, order or channel order shows in the pixels.
  static QImage pattern(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) img.setPixel(x, y, qRgb(x * 255 / w, y * 255 / h, (x + y) % 2 ? 200 : 40));
    return img;
  }
  fs::path item(const std::string& name, const QImage& img, const char* format) {
    const fs::path p = root_ / "items" / name;
    EXPECT_TRUE(img.save(QString::fromStdString(p.string()), format, 90));
    return p;
  }
  fs::path item(const std::string& name, const std::string& bytes) {
    const fs::path p = root_ / "items" / name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }

  // stretch is the value the command maps to a layout; in the cases below only 1 gives Stretched.
  bool pressF2(const fs::path& itemFile, int stretch) { return command().setFromPicture(itemFile, stretch); }
  WallpaperCommand command() {
    // Each call builds a new command on the fixture's shared store, setter and loader, with
    // reports collected in reports_.
    return WallpaperCommand({store_, setter_, loader_, dataFolder(), [this](const std::string& l) { reports_.push_back(l); }});
  }
  fs::path dataFolder() const { return root_ / "data" / "lanternslide"; }
  fs::path wallpaper() const { return dataFolder() / "Screen Saver Wallpaper.bmp"; }

  fs::path root_;
  settings::MemorySettingsStore store_;
  RecordingSetter setter_;
  PictureLoader loader_;
  std::vector<std::string> reports_;
};

TEST_F(WallpaperTest, JpegBecomesBmpOfItsOwnSizeAndPixels) {
  const fs::path jpeg = item("harbour.jpg", pattern(37, 23), "JPEG");
  ASSERT_TRUE(pressF2(jpeg, 0));

  const QImage written(QString::fromStdString(wallpaper().string()), "BMP");
  ASSERT_EQ(written.size(), QSize(37, 23));
  Bitmap32 decoded;
  loader_.load(jpeg, decoded);
  // The pixels are compared with the loader's own decoding rather than the pattern, because JPEG
  // is lossy; the alpha byte is masked off.
  for (int y = 0; y < 23; ++y)
    for (int x = 0; x < 37; ++x)
      ASSERT_EQ(written.pixel(x, y) & 0xFFFFFF, decoded.pixel(x, y) & 0xFFFFFF) << x << "," << y;
  // A written BMP begins with the two bytes "BM".
  EXPECT_EQ(readBytes(wallpaper()).substr(0, 2), "BM");
  ASSERT_EQ(setter_.calls.size(), 1u);
  EXPECT_EQ(setter_.calls[0].file, wallpaper());
  EXPECT_TRUE(reports_.empty());
}

// The wallpaper as it was made from the whole decoded picture: made
// opaque by Qt and written by Qt's BMP writer.
std::string wholePictureBmp(const PictureLoader& loader, const fs::path& file) {
  Bitmap32 picture;
  loader.load(file, picture);
  // The QImage wraps the loader's pixels without copying them, with the pitch in pixels times 4
  // bytes per row, so picture must outlive it. Converting to RGB32 makes the picture opaque the
  // way Qt does.
  const QImage premultiplied(reinterpret_cast<const uchar*>(picture.bits()), picture.width(), picture.height(),
                             qsizetype(picture.pitch()) * 4, QImage::Format_ARGB32_Premultiplied);
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(QImageWriter(&buffer, "bmp").write(premultiplied.convertToFormat(QImage::Format_RGB32)));
  return {data.constData(), std::size_t(data.size())};
}

// Rows written as they are decoded give the very bytes of the whole
// picture written at once, for every decoder and layout.
TEST_F(WallpaperTest, ConvertedPicturesAreTheBytesOfTheWholePicture) {
  // The alpha varies from pixel to pixel, so the way transparency is flattened is compared as
  // well.
  const auto alpha = [](int x, int y) { return Pixel((x * 40 + y * 7) % 256) << 24 | Pixel(x * 9) << 16 | Pixel(y * 13) << 8 | 77; };
  std::string truncatedJpeg;
  {
    const std::string full = readBytes(item("full.jpg", pattern(201, 150), "JPEG"));
    // Only the first three quarters of a valid JPEG are kept; the bytes must still match what the
    // loader decodes from the cut file.
    truncatedJpeg = full.substr(0, full.size() * 3 / 4);
  }
  std::vector<std::uint8_t> codes = {5, 3, 4, 7, 0, 0, 0, 2, 2, 1, 3, 9, 0, 0, 2, 4, 0, 1};
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"odd.png", testing::pngBytes({37, 23}, alpha, false)},
      {"interlaced.png", testing::pngBytes({29, 19}, alpha, true)},
      {"frame.gif", testing::gifBytes({{21, 17}, {3, 2, 15, 12}, false, 5})},
      {"interlaced.gif", testing::gifBytes({{22, 31}, {0, 0, 22, 31}, true})},
      {"runs.rle", testing::rleBmp(13, 9, 8, codes)},
      {"cut.jpg", truncatedJpeg},
  };
  for (const Case& c : cases) {
    const fs::path file = item(c.name, c.bytes);
    ASSERT_TRUE(pressF2(file, 0)) << c.name << (reports_.empty() ? "" : reports_.back());
    EXPECT_EQ(readBytes(wallpaper()), wholePictureBmp(loader_, file)) << c.name;
  }
  for (const char* format : {"JPEG", "TIFF", "ICO"}) {
    const fs::path file = item(std::string("pattern.") + format, pattern(format[0] == 'I' ? 32 : 45, 27), format);
    ASSERT_TRUE(pressF2(file, 0)) << format;
    EXPECT_EQ(readBytes(wallpaper()), wholePictureBmp(loader_, file)) << format;
  }
}

// A picture whose BMP would pass the disk budget fails before a row is
// written: the old wallpaper stays, no other file is left.
TEST_F(WallpaperTest, APictureOverTheDiskBudgetChangesNothing) {
  ASSERT_TRUE(pressF2(item("good.png", pattern(8, 8), "PNG"), 0));
  const std::string old = readBytes(wallpaper());
  const fs::path big = item("big.png", pattern(300, 200), "PNG");
  // The first budget field is in bytes: 54 of header plus 200 rows of 900 bytes (300 pixels of 3
  // bytes, already a multiple of 4). One byte less throws; the exact amount is written.
  EXPECT_THROW(writeWallpaperFile(big, wallpaper(), loader_, {54 + 900 * 200 - 1, 0}), WallpaperError);
  EXPECT_EQ(readBytes(wallpaper()), old);
  // The data folder holds just the old wallpaper, so no partial or temporary file is left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dataFolder()), fs::directory_iterator()), 1);
  writeWallpaperFile(big, wallpaper(), loader_, {54 + 900 * 200, 0});
  EXPECT_EQ(fs::file_size(wallpaper()), 54u + 900 * 200);
}

TEST_F(WallpaperTest, BmpInAnyLetterCaseIsCopiedByteForByte) {
  // Bytes after the picture data show that the file is copied, not re-encoded.
  QImage img = pattern(9, 5);
  const fs::path bmp = item("scan.BMP", img, "BMP");
  // Bytes appended after the picture data would be lost by a re-encode, so they show that the file
  // was copied.
  std::ofstream(bmp, std::ios::binary | std::ios::app) << "trailing bytes";
  const std::string original = readBytes(bmp);

  ASSERT_TRUE(pressF2(bmp, 0));
  EXPECT_EQ(readBytes(wallpaper()), original);
}

TEST_F(WallpaperTest, PressingTwiceWritesTheSameFile) {
  const fs::path png = item("leaf.png", pattern(16, 12), "PNG");
  ASSERT_TRUE(pressF2(png, 1));
  const std::string first = readBytes(wallpaper());
  ASSERT_TRUE(pressF2(png, 1));
  EXPECT_EQ(readBytes(wallpaper()), first);
  // Pressing again replaces the file instead of adding a second one.
  EXPECT_EQ(std::distance(fs::directory_iterator(dataFolder()), fs::directory_iterator()), 1);
  ASSERT_EQ(setter_.calls.size(), 2u);
  EXPECT_EQ(setter_.calls[1].file, setter_.calls[0].file);
}

TEST_F(WallpaperTest, OnlyStretchToFitGivesAStretchedWallpaper) {
  const fs::path png = item("leaf.png", pattern(8, 8), "PNG");
  struct Case { int stretch; WallpaperLayout layout; const char* style; };
  // Only stretch 1 gives Stretched with WallpaperStyle "2"; every other value gives Centred with
  // "0". TileWallpaper and both origins stay "0".
  const Case cases[] = {
      {0, WallpaperLayout::Centred, "0"},   {1, WallpaperLayout::Stretched, "2"},
      {2, WallpaperLayout::Centred, "0"},   {3, WallpaperLayout::Centred, "0"},
      {4, WallpaperLayout::Centred, "0"},   {5, WallpaperLayout::Centred, "0"},
  };
  for (const Case& c : cases) {
    setter_.calls.clear();
    ASSERT_TRUE(pressF2(png, c.stretch));
    ASSERT_EQ(setter_.calls.size(), 1u);
    EXPECT_EQ(setter_.calls[0].layout, c.layout) << "Stretch " << c.stretch;
    // at() throws if the key was never written, which fails the test.
    const settings::KeyValues& desktop = store_.keys.at("Control Panel\\Desktop");
    const settings::KeyValues expected = {
        {"Wallpaper", wallpaper().string()}, {"TileWallpaper", std::string("0")},
        {"WallpaperStyle", std::string(c.style)}, {"WallpaperOriginX", std::string("0")},
        {"WallpaperOriginY", std::string("0")},
    };
    EXPECT_EQ(desktop, expected) << "Stretch " << c.stretch;
  }
}

TEST_F(WallpaperTest, AFailedConversionKeepsTheOldWallpaperAndLeavesNoFileBehind) {
  ASSERT_TRUE(pressF2(item("good.png", pattern(8, 8), "PNG"), 0));
  const std::string old = readBytes(wallpaper());
  setter_.calls.clear();
  store_.keys.clear();

  // A .jpg whose bytes do not decode must change no file, call no setter, store no key and send
  // exactly one report.
  EXPECT_FALSE(pressF2(item("broken.jpg", std::string("\xFF\xD8\xFF\xE0 not really a JPEG")), 0));
  EXPECT_EQ(readBytes(wallpaper()), old);
  EXPECT_EQ(std::distance(fs::directory_iterator(dataFolder()), fs::directory_iterator()), 1);
  EXPECT_TRUE(setter_.calls.empty());
  EXPECT_TRUE(store_.keys.empty());
  ASSERT_EQ(reports_.size(), 1u);
  EXPECT_NE(reports_[0].find("wallpaper not set"), std::string::npos) << reports_[0];
}

TEST_F(WallpaperTest, AnUnwritableFolderOrAFailedExtractionChangesNothing) {
  // The data folder's place is taken by a file: the wallpaper cannot be written.
  fs::create_directories(dataFolder().parent_path());
  // A plain file takes the data folder's path, so the folder cannot be created.
  std::ofstream(dataFolder()) << "not a folder";
  EXPECT_FALSE(pressF2(item("leaf.png", pattern(8, 8), "PNG"), 0));

  EXPECT_FALSE(command().setFromPicture({}, 0));  // the extraction failed
  EXPECT_TRUE(setter_.calls.empty());
  EXPECT_TRUE(store_.keys.empty());
  // Two failed presses give two reports, one each.
  EXPECT_EQ(reports_.size(), 2u);
}

TEST_F(WallpaperTest, ADesktopThatRefusesIsReportedOncePerRun) {
  setter_.answer = {false, "gsettings ended with status 1"};
  const fs::path png = item("leaf.png", pattern(8, 8), "PNG");
  ::testing::internal::CaptureStderr();
  {
    // No report callback is given, so messages go to stderr. Two refusals print a single line, so
    // the same failure is reported only once.
    WallpaperCommand toStderr({store_, setter_, loader_, dataFolder(), {}});
    EXPECT_FALSE(toStderr.setWallpaper(wallpaper(), WallpaperLayout::Centred));
    EXPECT_FALSE(toStderr.setWallpaper(wallpaper(), WallpaperLayout::Centred));
  }
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "lanternslide: the desktop did not take the wallpaper: gsettings ended with status 1\n");
  // The choice is recorded even when the desktop does not take it.
  EXPECT_EQ(store_.keys.count("Control Panel\\Desktop"), 1u);
}

TEST(WallpaperMessage, DrawnAtItsPlaceOnTheViewsBitmap) {
  testing::ensureApplication<QGuiApplication>();
  Bitmap32 view(640, 480, 0xFF336699);
  // The returned rectangle is the box that was drawn; its top left corner is at (100, 200).
  const Rect drawn = drawWallpaperMessage(view);
  ASSERT_FALSE(drawn.isEmpty());
  EXPECT_EQ(drawn.left, 100);
  EXPECT_EQ(drawn.top, 200);
  int dark = 0;
  for (int y = drawn.top; y < drawn.bottom; ++y)
    for (int x = drawn.left; x < drawn.right; ++x) {
      ASSERT_NE(view.pixel(x, y), 0xFF336699u) << x << "," << y;  // the box covers the picture
      // Pixels whose low (blue) byte is below 0x80 count as dark text.
      dark += (view.pixel(x, y) & 0xFF) < 0x80;
    }
  EXPECT_GT(dark, 20);  // some text in it
  EXPECT_EQ(view.pixel(99, 200), 0xFF336699u);
  EXPECT_EQ(view.pixel(100, 199), 0xFF336699u);
  // Its size follows the screen's: about 1/36 of its height, 13 pixels at least.
  for (const auto& [height, pixels] : {std::pair{480, 13}, {768, 21}, {1080, 30}, {2160, 60}})
    EXPECT_EQ(wallpaperMessagePixels(height), pixels) << height;
  EXPECT_GE(drawn.height(), 13);
  Bitmap32 tall(1366, 768, 0xFF336699);
  EXPECT_GE(drawWallpaperMessage(tall).height(), 21);
  // A view too small for the note is left as it is.
  Bitmap32 small(80, 60, 0xFF336699);
  // An 80 x 60 view gives an empty rectangle and leaves the bitmap unchanged.
  EXPECT_TRUE(drawWallpaperMessage(small).isEmpty());
  EXPECT_EQ(small, Bitmap32(80, 60, 0xFF336699));
}

}  // namespace
}  // namespace lantern
