/*
 * Maps file extensions to picture formats and sends each probe or load either to a row decoder
 * (JPEG, PNG, GIF, ICO, BMP, TIFF) or to Qt's image reader, which reads the ByteSource through a
 * QIODevice wrapper. The file overloads work out the format, open the file as FileBytes and then
 * hand over to the ByteSource overloads; if either step fails they clear the output first. Every
 * load ends in decodeInto. It arms the source's cancel watch only while the decode runs, drops any
 * partial rows on failure, and turns allocation, source and decoder errors into PictureError, or
 * into LoadCancelled once the flag is set. A BMP that wraps a JPEG or PNG is sent through a
 * RangeBytes window to that format's path, for probing and for loading alike.
 */
#include "show/PictureLoader.h"

#include "core/FileExtension.h"
#include "media/MediaKind.h"

#include <QIODevice>
#include <QImage>
#include <QImageReader>
#include <QString>
#include <algorithm>
#include <array>
#include <memory>
#include <cctype>
#include <optional>

#include "payload/PayloadError.h"
#include "show/BmpDecoder.h"
#include "show/GifDecoder.h"
#include "show/IcoDecoder.h"
#include "show/JpegDecoder.h"
#include "show/PictureRows.h"
#include "show/PngDecoder.h"
#include "show/RangeBytes.h"
#include "show/TiffDecoder.h"

namespace lantern {
namespace {

// One entry of the extension table. ext is compared exactly with the result of upperExtension, so
// each entry is upper case with its dot.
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

// The format name given to QImageReader. Jpeg and Ico always return from their own decoders and
// header readers before Qt is used, so only these four formats need a name.
const char* qtFormatName(PictureFormat f) {
  switch (f) {
    case PictureFormat::Bmp: return "bmp";
    case PictureFormat::Tiff: return "tiff";
    case PictureFormat::Png: return "png";
    case PictureFormat::Gif: return "gif";
    default: return "";
  }
}

// The exception message carries the extension itself, so callers of the file overloads see which
// extension was refused.
PictureFormat formatOfFile(const std::filesystem::path& file) {
  const PictureFormat f = pictureFormatOf(file.extension().string());
  if (f == PictureFormat::Unknown)
    throw PictureError("no picture loader for '" + file.extension().string() + "'");
  return f;
}

// The bytes as Qt reads them: random access, unbuffered (the source
// buffers as it needs). The size is the claimed one, so that asking for it
// inflates nothing; a read past the real end reads nothing, and a source
// that fails reads nothing more.
class SourceDevice final : public QIODevice {
 public:
  explicit SourceDevice(payload::ByteSource& bytes) : bytes_(bytes) {
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
  }
  [[nodiscard]] bool isSequential() const override { return false; }
  // Reporting the claimed size lets Qt seek and plan without making the source produce the whole
  // stream.
  [[nodiscard]] qint64 size() const override { return bytes_.claimedSize(); }

 protected:
  // Reads at the device's current position. Any exception from the source becomes -1, Qt's
  // failed-read result, so no exception unwinds through Qt's code.
  qint64 readData(char* data, qint64 max) override {
    try {
      return qint64(bytes_.readAt(pos(), {reinterpret_cast<std::uint8_t*>(data), std::size_t(max)}));
    } catch (const std::exception&) {
      return -1;
    }
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  payload::ByteSource& bytes_;
};

// A Qt reader bound to one decoder, with Qt's own allocation limit raised to
// our cap (the cap itself is checked from the header before reading).
void prepareReader(QImageReader& reader, SourceDevice& device, PictureFormat f) {
  reader.setDevice(&device);
  reader.setFormat(qtFormatName(f));
  reader.setDecideFormatFromContent(false);
  reader.setAutoDetectImageFormat(false);
  // Qt's limit is process-wide and loads run on more than one thread: it is
  // set once, to the default cap's size (the cap itself is checked from the
  // header before reading).
  static const bool limited = [] {
    // With the default cap: 200,000,000 pixels × 4 bytes = 800,000,000 bytes, and 800,000,000 /
    // 1,048,576 is 762 in integer division, plus 1 gives 763 MB. The clamp to 1 << 30 keeps the
    // int conversion in range for larger caps.
    const std::int64_t mb = (PictureLoader::kDefaultMaxPixels * 4) / (1 << 20) + 1;
    QImageReader::setAllocationLimit(int(std::min<std::int64_t>(mb, 1 << 30)));
    return true;
  }();
  (void)limited;
}

// Refuses empty pictures and any picture above the lower of the caller's cap and Bitmap32's own
// limit. For example, 20000 × 15000 = 300,000,000 pixels fails against the default 200,000,000.
void checkCap(Size s, std::int64_t maxPixels) {
  if (s.isEmpty()) throw PictureError("picture has no pixels");
  if (s.area() > maxPixels || s.area() > Bitmap32::kMaxPixels)
    throw PictureError("picture too large");
}

// The formats without a row decoder of their own (and the TIFFs the TIFF
// decoder leaves alone): Qt decodes the whole picture, which then passes
// through the rows like any other.
Size loadWithQt(payload::ByteSource& bytes, PictureFormat f, PictureRows& rows, std::int64_t maxPixels) {
  SourceDevice device(bytes);
  QImageReader reader;
  prepareReader(reader, device, f);
  // size() reads only the header, so an oversized picture is refused before read() makes Qt
  // allocate the image.
  const QSize qs = reader.size();
  if (!qs.isValid()) throw PictureError("unreadable picture header: " + bytes.name());
  checkCap({qs.width(), qs.height()}, maxPixels);
  QImage img;
  if (!reader.read(&img)) throw PictureError("damaged picture: " + reader.errorString().toStdString());
  // Converting to premultiplied ARGB32 makes each scanline match the Pixel layout, so rows can be
  // copied as they are. A failed conversion leaves a null image, which the next line catches.
  if (img.format() != QImage::Format_ARGB32_Premultiplied)
    img.convertTo(QImage::Format_ARGB32_Premultiplied);
  if (img.isNull()) throw PictureError("picture could not be converted");
  const Size size{img.width(), img.height()};
  // Checked again because the decoded image's size need not match what the header claimed.
  checkCap(size, maxPixels);
  rows.begin(size);
  for (int y = 0; y < size.height; ++y) {
    // Each scanline goes through next()/commit() like a row decoder's output, so kept size, part
    // and filter apply the same way.
    std::copy_n(reinterpret_cast<const Pixel*>(img.constScanLine(y)), size.width, rows.next());
    rows.commit();
  }
  return size;
}

Size decode(payload::ByteSource& bytes, PictureFormat f, PictureRows& rows, Size drawnSize, PictureUse use,
            std::int64_t maxPixels, DamagedData damaged) {
  switch (f) {
    case PictureFormat::Jpeg: {
      const Size full = readJpegSize(bytes);
      // Example: a 4000×3000 JPEG drawn at 800×600 gets denominator 4, since 1000×750 still covers
      // the drawn size and 500×375 would not. The decoder then delivers 1000×750, and keptSize
      // leaves that size alone because neither direction is shrunk more than twice.
      return decodeJpeg(bytes, rows, jpegScaleDenominator(full, drawnSize), maxPixels, damaged);
    }
    case PictureFormat::Png: return decodePng(bytes, rows, maxPixels);
    case PictureFormat::Gif: return decodeGif(bytes, rows, maxPixels, damaged);
    case PictureFormat::Ico: return decodeIco(bytes, rows, maxPixels);
    case PictureFormat::Bmp: {
      // A BMP that carries a whole JPEG or PNG file: RangeBytes limits reading to that inner file,
      // and the recursion dispatches on the inner format with the same arguments.
      if (const std::optional<EmbeddedPicture> e = embeddedPicture(bytes)) {
        RangeBytes inner(bytes, e->offset, e->length);
        return decode(inner, e->png ? PictureFormat::Png : PictureFormat::Jpeg, rows, drawnSize, use, maxPixels,
                      damaged);
      }
      // Only masks keep a 32-bit bitmap's alpha; pictures are decoded opaque.
      const BmpAlpha alpha = use == PictureUse::Mask ? BmpAlpha::Keep : BmpAlpha::Ignore;
      return decodeBmp(bytes, rows, maxPixels, alpha);
    }
    case PictureFormat::Tiff:
      // An empty optional means the TIFF decoder left this file alone, so control falls through to
      // Qt.
      if (const std::optional<Size> s = decodeTiff(bytes, rows, maxPixels)) return *s;
      break;
    default: break;
  }
  return loadWithQt(bytes, f, rows, maxPixels);
}

// A file opened for the decoders; PictureError when it cannot be.
std::unique_ptr<payload::FileBytes> openFile(const std::filesystem::path& file) {
  try {
    return std::make_unique<payload::FileBytes>(file.string());
  } catch (const payload::PayloadError&) {
    throw PictureError("cannot open " + file.string());
  }
}

bool isSet(const std::atomic<bool>* flag) { return flag && flag->load(std::memory_order_relaxed); }

}  // namespace

// Any extension that is neither Flash nor Video, unknown ones included, counts as a picture.
ItemKind itemKindOf(std::string_view ext) {
  switch (media::mediaKindOf(ext)) {
    case media::MediaKind::Flash: return ItemKind::Flash;
    case media::MediaKind::Video: return ItemKind::Video;
    default: return ItemKind::Picture;
  }
}

PictureFormat pictureFormatOf(std::string_view ext) {
  const std::string e = upperExtension(ext);
  for (const ExtRow& row : kPictureExts)
    if (e == row.ext) return row.format;
  return PictureFormat::Unknown;
}

Size PictureLoader::probe(const std::filesystem::path& file) const { return probe(file, formatOfFile(file)); }

Size PictureLoader::probe(const std::filesystem::path& file, PictureFormat f) const {
  if (f == PictureFormat::Unknown) throw PictureError("no picture loader for this type");
  return probe(*openFile(file), f);
}

Size PictureLoader::probe(payload::ByteSource& bytes, PictureFormat f) const {
  if (f == PictureFormat::Unknown) throw PictureError("no picture loader for this type");
  try {
    // JPEG, GIF, ICO and BMP use their own header readers. TIFF and PNG sizes come from Qt's
    // header read. The pixel cap is not checked when probing.
    if (f == PictureFormat::Jpeg) return readJpegSize(bytes);
    if (f == PictureFormat::Gif) return readGifSize(bytes);
    if (f == PictureFormat::Ico) return readIcoSize(bytes);
    if (f == PictureFormat::Bmp) {
      if (const std::optional<EmbeddedPicture> e = embeddedPicture(bytes)) {
        RangeBytes inner(bytes, e->offset, e->length);
        return probe(inner, e->png ? PictureFormat::Png : PictureFormat::Jpeg);
      }
      return readBmpSize(bytes);
    }
    SourceDevice device(bytes);
    QImageReader reader;
    prepareReader(reader, device, f);
    const QSize qs = reader.size();
    if (!qs.isValid()) throw PictureError("unreadable picture header: " + bytes.name());
    return {qs.width(), qs.height()};
  } catch (const payload::PayloadError& e) {
    throw PictureError(e.what());
  }
}

Size PictureLoader::load(const std::filesystem::path& file, Bitmap32& out, Size drawnSize,
                         PictureUse use, const std::atomic<bool>* cancel) const {
  PictureFormat f = PictureFormat::Unknown;
  try {
    f = formatOfFile(file);
  } catch (const PictureError&) {
    // Clearing here keeps the rule that out is empty after any PictureError, even one thrown
    // before decoding starts.
    out.clear();
    throw;
  }
  return load(file, f, out, drawnSize, use, cancel);
}

Size PictureLoader::load(const std::filesystem::path& file, PictureFormat f, Bitmap32& out, Size drawnSize,
                         PictureUse use, const std::atomic<bool>* cancel) const {
  if (f == PictureFormat::Unknown) {
    out.clear();
    throw PictureError("no picture loader for this type");
  }
  std::unique_ptr<payload::FileBytes> bytes;
  try {
    bytes = openFile(file);
  } catch (const PictureError&) {
    out.clear();
    throw;
  }
  // The FileBytes object stays alive until the inner load returns, so the decoders read from an
  // open file throughout.
  return load(*bytes, f, out, drawnSize, use, cancel);
}

Size PictureLoader::load(payload::ByteSource& bytes, PictureFormat f, Bitmap32& out, Size drawnSize,
                         PictureUse use, const std::atomic<bool>* cancel) const {
  PictureRows rows(out, drawnSize, cancel);
  return decodeInto(bytes, f, rows, drawnSize, use, cancel);
}

Size PictureLoader::load(payload::ByteSource& bytes, PictureFormat f, PixelStore& out, PictureUse use,
                         const std::atomic<bool>* cancel) const {
  // An empty drawn size and no shown part: the picture is kept at its own size and every row is
  // passed to the store.
  PictureRows rows(out, {}, cancel);
  return decodeInto(bytes, f, rows, {}, use, cancel);
}

Size PictureLoader::load(payload::ByteSource& bytes, PictureFormat f, PicturePart& out, Size drawnSize,
                         const ShownPart& shown, PictureUse use, const std::atomic<bool>* cancel) const {
  // Reset first so that a failure never leaves a placement from an earlier load. On success, at
  // and whole are known only after the decoder has called begin.
  out.at = {};
  out.whole = {};
  PictureRows rows(out.pixels, drawnSize, cancel, shown);
  try {
    const Size own = decodeInto(bytes, f, rows, drawnSize, use, cancel);
    out.at = {rows.placed().left, rows.placed().top};
    out.whole = rows.whole();
    return own;
  } catch (...) {
    // Runs for every exception, LoadCancelled included; decodeInto has already dropped the rows,
    // and this also clears the rest of out.
    out.clear();
    throw;
  }
}

Size PictureLoader::decodeInto(payload::ByteSource& bytes, PictureFormat f, PictureRows& rows, Size drawnSize,
                               PictureUse use, const std::atomic<bool>* cancel) const {
  // The source looks at the cancel only while this load reads it.
  struct Watch {
    payload::ByteSource& bytes;
    ~Watch() { bytes.watch(nullptr); }
  } watch{bytes};
  bytes.watch(cancel);
  try {
    if (f == PictureFormat::Unknown) throw PictureError("no picture loader for this type");
    return decode(bytes, f, rows, drawnSize, use, maxPixels_, damaged_);
  } catch (const std::length_error&) {
    rows.drop();
    throw PictureError("picture too large");
  } catch (const std::bad_alloc&) {
    rows.drop();
    throw PictureError("out of memory decoding picture");
  } catch (const LoadCancelled&) {
    rows.drop();
    throw;
  } catch (const PictureError&) {
    rows.drop();
    // A source stopped by the cancel fails its decoder first.
    if (isSet(cancel)) throw LoadCancelled();
    throw;
  } catch (const payload::PayloadError& e) {
    rows.drop();
    if (isSet(cancel)) throw LoadCancelled();
    throw PictureError(e.what());
  }
}

}  // namespace lantern
