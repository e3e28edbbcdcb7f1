#include "wallpaper/WallpaperFile.h"

#include <QFile>
#include <QImage>
#include <algorithm>
#include <cctype>
#include <system_error>
#include <vector>

#include "payload/PayloadError.h"
#include "payload/ReplacementFile.h"

namespace lantern {
namespace {

bool isBmpFile(const std::filesystem::path& file) {
  std::string ext = file.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return ext == ".bmp";
}

QString qPath(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }

void copyBytes(const std::filesystem::path& from, payload::ReplacementFile& to) {
  QFile in(qPath(from));
  if (!in.open(QIODevice::ReadOnly)) throw WallpaperError("cannot read " + from.string());
  char block[64 * 1024];
  for (;;) {
    const qint64 n = in.read(block, sizeof block);
    if (n < 0) throw WallpaperError("cannot read " + from.string());
    if (n == 0) break;
    to.write(reinterpret_cast<const std::uint8_t*>(block), std::size_t(n));
  }
}

void put16(std::uint8_t* p, std::uint32_t v) {
  p[0] = std::uint8_t(v);
  p[1] = std::uint8_t(v >> 8);
}
void put32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = std::uint8_t(v >> (8 * i));
}

// A picture as a 24-bit BMP file, laid out as Qt's writer lays out a 32-bit
// picture (rows bottom-up, padded to 4 bytes, the resolution a new picture
// has), each row written at its place as it arrives: the top row, which
// comes first, lies at the end of the file. Rows that arrive a few pixels
// at a time (interlaced pictures) are read back and patched.
class BmpRows final : public PixelStore {
 public:
  static constexpr std::int64_t kHeaderSize = 14 + 40;

  BmpRows(payload::ReplacementFile& file, std::int64_t limit) : file_(file), limit_(limit) {}

  void start(Size size) override {
    size_ = size;
    stride_ = ((std::int64_t(size.width) * 24 + 31) / 32) * 4;
    const std::int64_t total = kHeaderSize + stride_ * size.height;
    // Before anything is written: the file must fit its disk budget.
    if (total > limit_)
      throw WallpaperError("a wallpaper of " + std::to_string(size.width) + " x " + std::to_string(size.height) +
                           " would take " + std::to_string(total) + " bytes, more than the " +
                           std::to_string(limit_) + " it may take on disk");
    const QImage fresh(1, 1, QImage::Format_RGB32);
    std::uint8_t h[kHeaderSize] = {'B', 'M'};
    put32(h + 2, std::uint32_t(total));
    put32(h + 10, std::uint32_t(kHeaderSize));
    put32(h + 14, 40);
    put32(h + 18, std::uint32_t(size.width));
    put32(h + 22, std::uint32_t(size.height));
    put16(h + 26, 1);
    put16(h + 28, 24);
    put32(h + 34, std::uint32_t(stride_ * size.height));
    put32(h + 38, std::uint32_t(fresh.dotsPerMeterX() ? fresh.dotsPerMeterX() : 2834));
    put32(h + 42, std::uint32_t(fresh.dotsPerMeterY() ? fresh.dotsPerMeterY() : 2834));
    file_.writeAt(0, h, sizeof h);
    pixels_.assign(std::size_t(size.width), 0);
    bytes_.assign(std::size_t(stride_), 0);
  }

  Pixel* row(int y, bool whole) override {
    if (!whole) {
      std::fill(bytes_.begin(), bytes_.end(), 0);
      file_.readAt(offsetOf(y), bytes_.data(), bytes_.size());
      const std::uint8_t* b = bytes_.data();
      for (int x = 0; x < size_.width; ++x, b += 3)
        pixels_[std::size_t(x)] = 0xFF000000u | Pixel(b[2]) << 16 | Pixel(b[1]) << 8 | b[0];
    }
    return pixels_.data();
  }

  void rowDone(int y) override {
    // A wallpaper has no transparency: transparent parts become black, as
    // Qt turns a premultiplied picture into an opaque one.
    const QImage premultiplied(reinterpret_cast<const uchar*>(pixels_.data()), size_.width, 1,
                               qsizetype(size_.width) * 4, QImage::Format_ARGB32_Premultiplied);
    const QImage opaque = premultiplied.convertToFormat(QImage::Format_RGB32);
    const auto* p = reinterpret_cast<const QRgb*>(opaque.constScanLine(0));
    std::uint8_t* b = bytes_.data();
    for (int x = 0; x < size_.width; ++x, b += 3) {
      b[0] = std::uint8_t(qBlue(p[x]));
      b[1] = std::uint8_t(qGreen(p[x]));
      b[2] = std::uint8_t(qRed(p[x]));
    }
    std::fill(b, bytes_.data() + bytes_.size(), 0);  // the row's padding
    file_.writeAt(offsetOf(y), bytes_.data(), bytes_.size());
  }

  // The unfinished file goes with its ReplacementFile.
  void drop() override {}

 private:
  [[nodiscard]] std::int64_t offsetOf(int y) const { return kHeaderSize + stride_ * (size_.height - 1 - y); }

  payload::ReplacementFile& file_;
  std::int64_t limit_;
  Size size_;
  std::int64_t stride_ = 0;
  std::vector<Pixel> pixels_;
  std::vector<std::uint8_t> bytes_;
};

void convertToBmp(const std::filesystem::path& from, payload::ReplacementFile& to, const PictureLoader& loader,
                  std::int64_t limit) {
  const PictureFormat format = pictureFormatOf(from.extension().string());
  if (format == PictureFormat::Unknown)
    throw PictureError("no picture loader for '" + from.extension().string() + "'");
  std::unique_ptr<payload::FileBytes> bytes;
  try {
    bytes = std::make_unique<payload::FileBytes>(from.string());
  } catch (const payload::PayloadError&) {
    throw PictureError("cannot open " + from.string());
  }
  BmpRows rows(to, limit);
  loader.load(*bytes, format, rows);  // at its own size
}

// A new file keeps the mode the old one had; a first one gets the user's usual mode.
unsigned modeFor(const std::filesystem::path& target) {
  std::error_code ec;
  const auto status = std::filesystem::status(target, ec);
  if (!ec && std::filesystem::is_regular_file(status)) return unsigned(status.permissions()) & 0777u;
  return payload::userFileMode();
}

}  // namespace

std::filesystem::path wallpaperFileIn(const std::filesystem::path& dataFolder) {
  return dataFolder / kWallpaperFileName;
}

void writeWallpaperFile(const std::filesystem::path& picture, const std::filesystem::path& target,
                        const PictureLoader& loader, const payload::ExtractBudget& budget) {
  std::error_code ec;
  std::filesystem::create_directories(target.parent_path(), ec);
  if (ec) throw WallpaperError("cannot create " + target.parent_path().string() + ": " + ec.message());
  try {
    // The new file is written beside the target and renamed over it once
    // complete; a failure removes it.
    payload::ReplacementFile out(target.string(), modeFor(target));
    if (isBmpFile(picture))
      copyBytes(picture, out);
    else
      convertToBmp(picture, out, loader, payload::extractionLimit(target.string(), budget));
    out.commit();
  } catch (const payload::PayloadError& e) {
    throw WallpaperError("cannot write " + target.string() + ": " + e.what());
  }
}

}  // namespace lantern
