#include "Preview.h"

#include <QImage>

#include <algorithm>
#include <stdexcept>

#include "show/PictureLoader.h"

namespace lantern::pack {
namespace {

void put16(std::vector<std::uint8_t>& b, std::uint32_t v) {
  b.push_back(std::uint8_t(v));
  b.push_back(std::uint8_t(v >> 8));
}
void put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}

}  // namespace

std::vector<std::uint8_t> makePreviewBmp(const std::filesystem::path& picture, const std::string& ext) {
  Bitmap32 decoded;
  try {
    (void)PictureLoader().load(picture, pictureFormatOf(ext), decoded, Size{kPreviewWidth, kPreviewHeight});
  } catch (const PictureError& e) {
    throw std::runtime_error("cannot decode " + picture.string() + " to make the preview: " + e.what());
  }
  const QImage source(reinterpret_cast<const uchar*>(decoded.bits()), decoded.width(), decoded.height(),
                      qsizetype(decoded.pitch()) * 4, QImage::Format_ARGB32_Premultiplied);
  QImage preview(kPreviewWidth, kPreviewHeight, QImage::Format_RGB32);
  preview.fill(Qt::black);
  const QImage fitted = source.scaled(kPreviewWidth, kPreviewHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                             .convertToFormat(QImage::Format_RGB32);
  const int left = (kPreviewWidth - fitted.width()) / 2;
  const int top = (kPreviewHeight - fitted.height()) / 2;
  for (int y = 0; y < fitted.height(); ++y) {
    const auto* from = reinterpret_cast<const QRgb*>(fitted.constScanLine(y));
    auto* to = reinterpret_cast<QRgb*>(preview.scanLine(top + y)) + left;
    std::copy(from, from + fitted.width(), to);
  }
  // BITMAPFILEHEADER + BITMAPINFOHEADER, then bottom-up rows of B, G, R, 0.
  const std::uint32_t pixelBytes = kPreviewWidth * kPreviewHeight * 4;
  std::vector<std::uint8_t> b;
  b.reserve(54 + pixelBytes);
  b.push_back('B');
  b.push_back('M');
  put32(b, 54 + pixelBytes);
  put32(b, 0);
  put32(b, 54);
  put32(b, 40);
  put32(b, kPreviewWidth);
  put32(b, kPreviewHeight);
  put16(b, 1);
  put16(b, 32);
  put32(b, 0);  // BI_RGB
  put32(b, pixelBytes);
  put32(b, 2835);
  put32(b, 2835);
  put32(b, 0);
  put32(b, 0);
  for (int y = kPreviewHeight - 1; y >= 0; --y) {
    const auto* row = reinterpret_cast<const QRgb*>(preview.constScanLine(y));
    for (int x = 0; x < kPreviewWidth; ++x) put32(b, row[x] & 0x00FFFFFF);
  }
  return b;
}

}  // namespace lantern::pack
