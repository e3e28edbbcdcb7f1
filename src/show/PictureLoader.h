#pragma once
// Decodes a picture into a Bitmap32, from a file (the decoder chosen by its
// extension) or from a payload entry read where it lies (ByteSource.h,
// the decoder given): both go through the same decoders. Decoding is bounded: a picture whose decoded size would exceed
// the loader's pixel cap is refused from its header, before any large
// allocation, like a damaged file. JPEG, PNG, BMP (run-length coded too;
// one holding a JPEG or PNG file goes to that file's decoder), GIF, TIFF
// and ICO pictures arrive row by row, interlaced ones pass by pass: one
// that will be drawn much smaller is shrunk on the way
// (PictureRows.h), and memory follows the rows the file actually holds. The
// TIFFs whose strips are too tall for the row decoder are read whole by Qt.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/Bitmap32.h"
#include "core/PicturePart.h"
#include "payload/ByteSource.h"
#include "show/JpegDecoder.h"
#include "show/PictureRows.h"

namespace lantern {

class PictureError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A load stopped because it was cancelled (the show is ending).
class LoadCancelled : public PictureError {
 public:
  LoadCancelled() : PictureError("load cancelled") {}
};

// The kind of a show item, from its stored extension (".SWF", ...), compared
// without regard to case and read up to its first zero byte.
enum class ItemKind { Picture, Flash, Video };
[[nodiscard]] ItemKind itemKindOf(std::string_view ext);

// The decoders, by extension.
enum class PictureFormat { Unknown, Bmp, Ico, Jpeg, Tiff, Png, Gif };
[[nodiscard]] PictureFormat pictureFormatOf(std::string_view ext);  // with or without the dot

// What a picture is loaded for: a mask keeps the alpha of a 32-bit bitmap,
// a picture is drawn opaque (BmpDecoder.h).
enum class PictureUse { Picture, Mask };

class PictureLoader {
 public:
  static constexpr std::int64_t kDefaultMaxPixels = 200'000'000;

  explicit PictureLoader(std::int64_t maxPixels = kDefaultMaxPixels, DamagedData damaged = DamagedData::Tolerate)
      : maxPixels_(maxPixels), damaged_(damaged) {}
  [[nodiscard]] std::int64_t maxPixels() const { return maxPixels_; }

  // The picture's own width and height, read from its header. Throws
  // PictureError for an unknown extension, an unreadable or damaged header.
  [[nodiscard]] Size probe(const std::filesystem::path& file) const;

  // Decodes the file into out as premultiplied 0xAARRGGBB pixels and returns
  // the picture's own size. drawnSize is the size the picture will be drawn
  // at: a JPEG that will be shrunk at least 2, 4 or 8 times in both
  // directions anyway is decoded at that fraction, and a direction still
  // shrunk more than twice is area-averaged to the drawn length, so out may
  // be smaller than the returned size. An empty drawnSize asks for the full
  // size. Throws PictureError; out is then left empty.
  // With cancel given, the decoders look at it between rows (and scans) and
  // throw LoadCancelled once it is set.
  Size load(const std::filesystem::path& file, Bitmap32& out, Size drawnSize = {},
            PictureUse use = PictureUse::Picture, const std::atomic<bool>* cancel = nullptr) const;

  // The same, with the decoder given rather than taken from the file's name
  // (a file that the engine will store under another extension).
  [[nodiscard]] Size probe(const std::filesystem::path& file, PictureFormat format) const;
  Size load(const std::filesystem::path& file, PictureFormat format, Bitmap32& out, Size drawnSize = {},
            PictureUse use = PictureUse::Picture, const std::atomic<bool>* cancel = nullptr) const;

  // The same from bytes read where they lie (a payload entry). A source
  // that fails (a damaged stream, over its cap) fails the load with a
  // PictureError; once cancel is set, with LoadCancelled. A source may be
  // probed and then loaded.
  [[nodiscard]] Size probe(payload::ByteSource& bytes, PictureFormat format) const;
  Size load(payload::ByteSource& bytes, PictureFormat format, Bitmap32& out, Size drawnSize = {},
            PictureUse use = PictureUse::Picture, const std::atomic<bool>* cancel = nullptr) const;

  // The same, keeping only what can show when only shown.seen of the drawn
  // picture is seen (a picture larger than the window drawn unscaled, a
  // tiled background), filtered by shown.filter: out.pixels holds that part
  // of the picture as the loads above keep it (keptPart), or of the picture
  // already stretched to drawnSize when that holds fewer pixels; out.at and
  // out.whole place it there. Either way the smooth draw of out at
  // drawnSize gives the pixels of the filtered whole picture's draw.
  // Memory follows the part, whatever the header claims. Pictures whose
  // rows come in order are read only down to the part's last row: damage
  // below it does not fail the load, as nothing of it would show (damage
  // above or in it fails as it would whole). On failure out is cleared.
  Size load(payload::ByteSource& bytes, PictureFormat format, PicturePart& out, Size drawnSize,
            const ShownPart& shown, PictureUse use = PictureUse::Picture,
            const std::atomic<bool>* cancel = nullptr) const;

  // At its own size into a store that takes the rows as they come (a file
  // being written), so that memory never holds the whole picture. On
  // failure the store is told to drop what it has.
  Size load(payload::ByteSource& bytes, PictureFormat format, PixelStore& out,
            PictureUse use = PictureUse::Picture, const std::atomic<bool>* cancel = nullptr) const;

 private:
  Size decodeInto(payload::ByteSource& bytes, PictureFormat format, PictureRows& rows, Size drawnSize,
                  PictureUse use, const std::atomic<bool>* cancel) const;

  std::int64_t maxPixels_;
  DamagedData damaged_;
};

}  // namespace lantern
