#include "app/PreviewImage.h"

#include <array>
#include <cstdio>
#include <exception>

#include <QImageReader>

#include "core/Trace.h"
#include "payload/Extract.h"
#include "payload/Records.h"
#include "payload/SaverFile.h"
#include "payload/Sections.h"
#include "payload/TempDir.h"

namespace lantern::app {
namespace {

// The preview section's place, or size 0 when the file has none.
payload::EntrySource previewSectionOf(const std::string& exePath) {
  using namespace payload;
  const SaverFile file(exePath);
  if (file.length() < std::int64_t(kTrailerSize)) return {};
  std::array<std::uint8_t, kTrailerSize> trailer{};
  file.readAt(file.length() - std::int64_t(kTrailerSize), trailer);
  const PayloadHeader header = parseHeader(std::span<const std::uint8_t, kHeaderSize>(trailer.data(), kHeaderSize));
  const PayloadMark mark =
      parseMark(std::span<const std::uint8_t, kMarkSize>(trailer.data() + kHeaderSize, kMarkSize));
  if (!(mark == PayloadMark::expected()) || header.PreviewSize <= 0) return {};
  const SectionSpan preview = PayloadLayout::of(header, file.length())[Section::Preview];
  return {preview.start, Storage::Plain, 0, preview.size};
}

QImage loadBounded(const QString& path) {
  QImageReader reader(path, "BMP");
  const QSize size = reader.size();
  if (!size.isValid() || qint64(size.width()) * size.height() > kMaxPreviewPixels) return {};
  QImage image;
  if (!reader.read(&image)) return {};
  return image.convertToFormat(QImage::Format_RGB32);
}

}  // namespace

QImage LoadPreviewImage(const std::string& exePath) {
  try {
    const payload::EntrySource source = previewSectionOf(exePath);
    if (source.rawSize <= 0) return {};
    const std::string path = payload::GetTempDir() + "SSIMG.BMP";
    payload::ExtractToFile(exePath, path, source);
    QImage image = loadBounded(QString::fromStdString(path));
    std::remove(path.c_str());
    return image;
  } catch (const std::exception& e) {
    Trace(std::string("Preview: ") + e.what());
    return {};
  }
}

}  // namespace lantern::app
