/*
 * Turns a picture into the saver's preview. previewPicture asks the engine's loader for the
 * picture's size, decodes it at the size that fits the 152 x 112 box, scales it to the fitted
 * rectangle and copies it onto opaque black. makePreviewBmp then writes those pixels into memory
 * as an uncompressed 32-bit BMP.
 */
#include "Preview.h"

#include <QImage>

#include <algorithm>
#include <stdexcept>

#include "core/Fit.h"
#include "show/PictureLoader.h"

namespace lantern::pack {
namespace {

// Little-endian, low byte first, as BMP header fields are stored; only the low 16 bits of v are
// written.
void put16(std::vector<std::uint8_t>& b, std::uint32_t v) {
  b.push_back(std::uint8_t(v));
  b.push_back(std::uint8_t(v >> 8));
}
// The low half goes first, so 54 becomes the bytes 36 00 00 00.
void put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}

}  // namespace

Bitmap32 previewPicture(const std::filesystem::path& picture, const std::string& ext) {
  const PictureFormat format = pictureFormatOf(ext);
  Bitmap32 decoded;
  Size own;
  try {
    // The loader shrinks each direction to the size it is given: give it the
    // fitted size, so that every format keeps its shape.
    const PictureLoader loader;
    const Size header = loader.probe(picture, format);
    // The box comes from the probed size before decoding, so the loader decodes at about the
    // preview's size rather than at full size.
    const Rect box = FitRect(kPreviewWidth, kPreviewHeight, header.width, header.height);
    own = loader.load(picture, format, decoded, Size{box.width(), box.height()});
  } catch (const PictureError& e) {
    // Loader errors become runtime_error naming the file, the only exception the header promises.
    throw std::runtime_error("cannot decode " + picture.string() + " to make the preview: " + e.what());
  }
  // The picture as it is shown (turned by its orientation, when it has one).
  const Rect at = FitRect(kPreviewWidth, kPreviewHeight, own.width, own.height);
  // Wraps decoded's pixels without copying them. The stride is pitch() * 4 bytes, so pitch counts
  // 32-bit pixels. decoded must outlive source.
  const QImage source(reinterpret_cast<const uchar*>(decoded.bits()), decoded.width(), decoded.height(),
                      qsizetype(decoded.pitch()) * 4, QImage::Format_ARGB32_Premultiplied);
  // FitRect already kept the shape, so scaling to exactly its rectangle ignores aspect. RGB32
  // makes each copied pixel 0xFFRRGGBB.
  const QImage fitted = source.scaled(at.width(), at.height(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                            .convertToFormat(QImage::Format_RGB32);
  Bitmap32 preview(kPreviewWidth, kPreviewHeight);
  // The black is the border left where the picture's shape differs from 152:112.
  preview.fill(0xFF000000);
  for (int y = 0; y < fitted.height(); ++y) {
    const auto* from = reinterpret_cast<const QRgb*>(fitted.constScanLine(y));
    std::copy(from, from + fitted.width(), preview.scanline(at.top + y) + at.left);
  }
  return preview;
}

std::vector<std::uint8_t> makePreviewBmp(const std::filesystem::path& picture, const std::string& ext) {
  const Bitmap32 preview = previewPicture(picture, ext);
  // BITMAPFILEHEADER + BITMAPINFOHEADER, then bottom-up rows of B, G, R, 0.
  const std::uint32_t pixelBytes = kPreviewWidth * kPreviewHeight * 4;
  std::vector<std::uint8_t> b;
  b.reserve(54 + pixelBytes);
  b.push_back('B');
  b.push_back('M');
  // The file size: 54 header bytes plus 68096 = 68150.
  put32(b, 54 + pixelBytes);
  put32(b, 0);
  put32(b, 54);
  put32(b, 40);
  put32(b, kPreviewWidth);
  // A positive height marks the rows as bottom-up, which matches the loop below.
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
    const std::uint32_t* row = preview.scanline(y);
    // The top byte is cleared, so each pixel is written as B, G, R, 0.
    for (int x = 0; x < kPreviewWidth; ++x) put32(b, row[x] & 0x00FFFFFF);
  }
  return b;
}

}  // namespace lantern::pack
