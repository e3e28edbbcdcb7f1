/*
 * Reads the preview picture out of the program's payload, extracts it to a temporary file and
 * decodes it as BMP. Any failure, whether thrown or not, gives a null image.
 */
#include "app/PreviewImage.h"

#include <exception>

#include <QImageReader>

#include "core/Trace.h"
#include "payload/PayloadFiles.h"
#include "payload/PayloadReader.h"
#include "payload/TempDir.h"

namespace lantern::app {
namespace {

QImage loadBounded(const QString& path) {
  QImageReader reader(path, "BMP");
  const QSize size = reader.size();
  // The size comes from the image header before any decoding, and the product is computed in 64
  // bits. For example, 8192×8192 is exactly 2^26 pixels and passes.
  if (!size.isValid() || qint64(size.width()) * size.height() > kMaxPreviewPixels) return {};
  QImage image;
  if (!reader.read(&image)) return {};
  return image.convertToFormat(QImage::Format_RGB32);
}

}  // namespace

QImage LoadPreviewImage(const std::string& exePath) {
  try {
    payload::PayloadReader reader(exePath, payload::ReadMode::Preview);
    reader.readTrailer();
    if (reader.payload().header.PreviewSize <= 0) return {};
    const payload::TempFile file = payload::PayloadFiles(reader.payload(), payload::GetTempDir()).extractPreview();
    if (!file) return {};
    return loadBounded(QString::fromStdString(file.path()));
  } catch (const std::exception& e) {
    Trace(std::string("Preview: ") + e.what());
    return {};
  }
}

}  // namespace lantern::app
