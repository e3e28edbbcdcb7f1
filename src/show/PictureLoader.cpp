#include "show/PictureLoader.h"

#include <QImage>
#include <QImageReader>
#include <QString>
#include <algorithm>
#include <array>
#include <cctype>

#include "show/Blend.h"
#include "show/JpegDecoder.h"

namespace lantern {
namespace {

std::string upperExt(std::string_view ext) {
  ext = ext.substr(0, ext.find('\0'));
  std::string s(ext);
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (!s.empty() && s.front() != '.') s.insert(s.begin(), '.');
  return s;
}

struct ExtRow {
  const char* ext;
  PictureFormat format;
};

// The picture extensions the show decodes. ".WMF" and ".EMF" have no decoder
// and fail like any other unknown extension.
constexpr std::array<ExtRow, 13> kPictureExts = {{
    {".BMP", PictureFormat::Bmp},  {".RLE", PictureFormat::Bmp},   {".DIB", PictureFormat::Bmp},
    {".ICO", PictureFormat::Ico},  {".JPG", PictureFormat::Jpeg},  {".JPEG", PictureFormat::Jpeg},
    {".JPE", PictureFormat::Jpeg}, {".JFIF", PictureFormat::Jpeg}, {".TIF", PictureFormat::Tiff},
    {".TIFF", PictureFormat::Tiff}, {".FAX", PictureFormat::Tiff}, {".PNG", PictureFormat::Png},
    {".GIF", PictureFormat::Gif},
}};

const char* qtFormatName(PictureFormat f) {
  switch (f) {
    case PictureFormat::Bmp: return "bmp";
    case PictureFormat::Ico: return "ico";
    case PictureFormat::Tiff: return "tiff";
    case PictureFormat::Png: return "png";
    case PictureFormat::Gif: return "gif";
    default: return "";
  }
}

PictureFormat formatOfFile(const std::filesystem::path& file) {
  const PictureFormat f = pictureFormatOf(file.extension().string());
  if (f == PictureFormat::Unknown)
    throw PictureError("no picture loader for '" + file.extension().string() + "'");
  return f;
}

// A Qt reader bound to one decoder, with Qt's own allocation limit raised to
// our cap (the cap itself is checked from the header before reading).
void prepareReader(QImageReader& reader, const std::filesystem::path& file, PictureFormat f,
                   std::int64_t maxPixels) {
  reader.setFileName(QString::fromStdString(file.string()));
  reader.setFormat(qtFormatName(f));
  reader.setDecideFormatFromContent(false);
  reader.setAutoDetectImageFormat(false);
  const std::int64_t mb = (maxPixels * 4) / (1 << 20) + 1;
  QImageReader::setAllocationLimit(int(std::min<std::int64_t>(mb, 1 << 30)));
}

void checkCap(Size s, std::int64_t maxPixels) {
  if (s.isEmpty()) throw PictureError("picture has no pixels");
  if (s.area() > maxPixels || s.area() > Bitmap32::kMaxPixels)
    throw PictureError("picture too large");
}

Size loadWithQt(const std::filesystem::path& file, PictureFormat f, Bitmap32& out,
                std::int64_t maxPixels) {
  QImageReader reader;
  prepareReader(reader, file, f, maxPixels);
  const QSize qs = reader.size();
  if (!qs.isValid()) throw PictureError("unreadable picture header: " + file.string());
  const Size size{qs.width(), qs.height()};
  checkCap(size, maxPixels);

  // 32-bit formats decode straight into the bitmap's own memory.
  const QImage::Format fmt = reader.imageFormat();
  if (fmt == QImage::Format_RGB32 || fmt == QImage::Format_ARGB32 ||
      fmt == QImage::Format_ARGB32_Premultiplied) {
    out.resize(size.width, size.height);
    QImage wrap(reinterpret_cast<uchar*>(out.bits()), size.width, size.height,
                size.width * 4, fmt);
    if (!reader.read(&wrap)) {
      out.clear();
      throw PictureError("damaged picture: " + reader.errorString().toStdString());
    }
    if (wrap.constBits() == reinterpret_cast<const uchar*>(out.bits()) && wrap.format() == fmt &&
        wrap.size() == qs) {
      if (fmt == QImage::Format_ARGB32)
        for (int y = 0; y < size.height; ++y) premultiplyRow(out.scanline(y), size.width);
      return size;
    }
    // The decoder made its own image after all: fall through to a copy.
    QImage img = wrap.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    out.resize(img.width(), img.height());
    for (int y = 0; y < img.height(); ++y)
      std::copy_n(reinterpret_cast<const Pixel*>(img.constScanLine(y)), img.width(),
                  out.scanline(y));
    return {img.width(), img.height()};
  }

  QImage img;
  if (!reader.read(&img)) throw PictureError("damaged picture: " + reader.errorString().toStdString());
  if (img.format() != QImage::Format_ARGB32_Premultiplied)
    img.convertTo(QImage::Format_ARGB32_Premultiplied);
  if (img.isNull()) throw PictureError("picture could not be converted");
  checkCap({img.width(), img.height()}, maxPixels);
  out.resize(img.width(), img.height());
  for (int y = 0; y < img.height(); ++y)
    std::copy_n(reinterpret_cast<const Pixel*>(img.constScanLine(y)), img.width(), out.scanline(y));
  return {img.width(), img.height()};
}

}  // namespace

ItemKind itemKindOf(std::string_view ext) {
  const std::string e = upperExt(ext);
  if (e == ".SWF" || e == ".FLA") return ItemKind::Flash;
  for (const char* v : {".ASF", ".WMV", ".AVI", ".MPEG", ".MPG"})
    if (e == v) return ItemKind::Video;
  return ItemKind::Picture;
}

PictureFormat pictureFormatOf(std::string_view ext) {
  const std::string e = upperExt(ext);
  for (const ExtRow& row : kPictureExts)
    if (e == row.ext) return row.format;
  return PictureFormat::Unknown;
}

Size PictureLoader::probe(const std::filesystem::path& file) const {
  const PictureFormat f = formatOfFile(file);
  if (f == PictureFormat::Jpeg) return readJpegSize(file);
  QImageReader reader;
  prepareReader(reader, file, f, maxPixels_);
  const QSize qs = reader.size();
  if (!qs.isValid()) throw PictureError("unreadable picture header: " + file.string());
  return {qs.width(), qs.height()};
}

Size PictureLoader::load(const std::filesystem::path& file, Bitmap32& out, Size drawnSize) const {
  try {
    const PictureFormat f = formatOfFile(file);
    if (f == PictureFormat::Jpeg) {
      const Size full = readJpegSize(file);
      return decodeJpeg(file, out, jpegScaleDenominator(full, drawnSize), maxPixels_);
    }
    return loadWithQt(file, f, out, maxPixels_);
  } catch (const std::length_error&) {
    out.clear();
    throw PictureError("picture too large");
  } catch (const std::bad_alloc&) {
    out.clear();
    throw PictureError("out of memory decoding picture");
  } catch (const PictureError&) {
    out.clear();
    throw;
  }
}

}  // namespace lantern
