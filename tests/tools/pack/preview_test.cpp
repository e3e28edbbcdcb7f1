#include <gtest/gtest.h>

#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>

#include <string>

#include "Preview.h"
#include "core/Fit.h"

namespace lantern::pack {
namespace {

// The rectangle of the preview's pixels that are not black.
Rect contentOf(const Bitmap32& b) {
  Rect r{b.width(), b.height(), 0, 0};
  for (int y = 0; y < b.height(); ++y)
    for (int x = 0; x < b.width(); ++x)
      if ((b.pixel(x, y) & 0x00FFFFFF) != 0) {
        r.left = std::min(r.left, x);
        r.top = std::min(r.top, y);
        r.right = std::max(r.right, x + 1);
        r.bottom = std::max(r.bottom, y + 1);
      }
  return r;
}

// Every format the preview is made from keeps the picture's shape: a large
// photo is not squeezed one way (the JPEG decoder shrinks by powers of two
// in both directions at once, the others row by row), a small one is
// enlarged, a tall one stands in the middle.
TEST(Preview, KeepsTheShapeOfThePictureInEveryFormat) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const char* const formats[] = {"jpg", "png", "bmp", "tif"};
  const QSize sizes[] = {{2560, 1600}, {800, 500}, {4000, 1000}, {300, 1200}, {60, 30}, {152, 112}};
  for (const char* format : formats) {
    if (!QImageWriter::supportedImageFormats().contains(QByteArray(format) == "tif" ? "tiff" : format)) continue;
    for (const QSize size : sizes) {
      QImage picture(size, QImage::Format_RGB32);
      picture.fill(QColor(200, 40, 40));
      const std::string file = dir.filePath(QString("p-%1x%2.%3").arg(size.width()).arg(size.height()).arg(format)).toStdString();
      ASSERT_TRUE(picture.save(QString::fromStdString(file), nullptr, 95)) << file;

      const Bitmap32 preview = previewPicture(file, std::string(".") + format);
      ASSERT_EQ(preview.size(), (Size{kPreviewWidth, kPreviewHeight})) << file;
      const Rect want = FitRect(kPreviewWidth, kPreviewHeight, size.width(), size.height());
      const Rect got = contentOf(preview);
      EXPECT_EQ(got, want) << file << ": content " << got.width() << "x" << got.height() << "+" << got.left << "+"
                           << got.top << ", want " << want.width() << "x" << want.height() << "+" << want.left << "+"
                           << want.top;
      // Inside it, the picture's colour, not a blend with the bars.
      const std::uint32_t centre = preview.pixel((want.left + want.right) / 2, (want.top + want.bottom) / 2);
      EXPECT_NEAR(int((centre >> 16) & 0xFF), 200, 6) << file;
      EXPECT_NEAR(int((centre >> 8) & 0xFF), 40, 6) << file;
    }
  }
}

}  // namespace
}  // namespace lantern::pack
