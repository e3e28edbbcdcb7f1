#pragma once
// Where a decoder puts a picture: row by row, top to bottom, into a
// Bitmap32. When the picture will be drawn more than twice smaller in a
// direction, the rows are area-averaged on the way to the drawn size in that
// direction, so the full picture is never held and the later bilinear draw
// sees no more than 2:1. Otherwise rows land in the bitmap as they are.
//
//   PictureRows rows(out, drawnSize);
//   rows.begin(decodedSize);
//   while (...) { decodeInto(rows.next()); rows.commit(); }
//   rows.finish(fill);
//
// Interlaced pictures deliver rows out of order, or a row a few pixels at a
// time: they begin with beginScattered() and put() each pixel once; shrunk
// directions are then summed for the whole kept size (AreaAccumulator.h)
// and finish() writes the averages. Every kept pixel must be put (the
// decoder fills what its file lacks).
//
// When the caller says what shows of the drawn picture (ShownPart), the
// rows keep only that: the columns and rows of the kept picture that the
// draw reads there (a picture larger than the window drawn unscaled, a
// tiled background), memory following that part whatever size the file
// claims. They are then also filtered (Filter.h) as they arrive, and rows
// that arrive in order are stretched to the drawn size on the way when
// that holds fewer pixels (a picture shrunk twice or less; SmoothScaler.h):
// the later draw then copies what the smooth draw of the kept picture would
// give. Once the part's last row is in (partDone), decoders of rows in
// order stop reading: what lies below it, damaged or not, cannot change
// what shows. (The wallpaper and every other whole load read the file to
// its end.)
#include <atomic>
#include <optional>
#include <vector>

#include "core/AreaAccumulator.h"
#include "core/AreaScaler.h"
#include "core/Bitmap32.h"
#include "core/SmoothScaler.h"
#include "show/Filter.h"

namespace lantern {

// The size a decoded picture is kept at before it is drawn at `drawn`: a
// direction shrunk more than twice takes the drawn length, any other keeps
// the decoded one. An empty `drawn` keeps the decoded size.
[[nodiscard]] Size keptSize(Size decoded, Size drawn);

// What can show of a picture drawn at its drawn size: the rectangle `seen`
// of the drawn picture ((0, 0) its top-left; with no drawn size, of the
// picture as kept), and the filter it is drawn through. Mirrored, the
// part is cut from the other side of the picture as decoded.
struct ShownPart {
  Rect seen;
  PictureFilter filter = PictureFilter::None;
};

// The rectangle of a kept picture (as decoded, before its filter) that a
// smooth draw at `drawn` reads to show shown.seen (Blend.h); empty when
// nothing of it shows.
[[nodiscard]] Rect keptPart(Size kept, Size drawn, const ShownPart& shown);

// Where the kept pixels go: a Bitmap32, or a store that takes them a row at
// a time (a file being written) so that the picture is never held whole.
class PixelStore {
 public:
  virtual ~PixelStore() = default;
  // The size of what is kept; nothing of it is written yet.
  virtual void start(Size size) = 0;
  // Row y (size.width pixels) to write into, until rowDone(y). whole: every
  // pixel of it will be written; else only some, the others keeping what
  // was written there before.
  [[nodiscard]] virtual Pixel* row(int y, bool whole) = 0;
  virtual void rowDone(int y) = 0;
  // The load failed: what was kept is dropped.
  virtual void drop() = 0;
};

class BitmapStore final : public PixelStore {
 public:
  explicit BitmapStore(Bitmap32& out) : out_(out) {}
  void start(Size size) override { out_.resize(size.width, size.height); }
  Pixel* row(int y, bool) override { return out_.scanline(y); }
  void rowDone(int) override {}
  void drop() override { out_.clear(); }

 private:
  Bitmap32& out_;
};

class PictureRows {
 public:
  // cancel, when given, is looked at after every row: once it is set,
  // commit() throws LoadCancelled. shown, when given, limits what is kept
  // to that part and filters it (see whole() and placed()).
  PictureRows(Bitmap32& out, Size drawn, const std::atomic<bool>* cancel = nullptr,
              std::optional<ShownPart> shown = std::nullopt)
      : bitmap_(std::in_place, out), out_(*bitmap_), drawn_(drawn), cancel_(cancel), shown_(shown) {}
  PictureRows(PixelStore& out, Size drawn, const std::atomic<bool>* cancel = nullptr,
              std::optional<ShownPart> shown = std::nullopt)
      : out_(out), drawn_(drawn), cancel_(cancel), shown_(shown) {}
  PictureRows(const PictureRows&) = delete;
  PictureRows& operator=(const PictureRows&) = delete;
  [[nodiscard]] bool cancelled() const { return cancel_ && cancel_->load(std::memory_order_relaxed); }
  // Throws LoadCancelled when the load was cancelled.
  void checkCancel() const;

  // The picture's decoded size; sizes the output (not cleared).
  void begin(Size decoded);
  [[nodiscard]] Size decoded() const { return decoded_; }
  [[nodiscard]] int rowsDone() const { return y_; }
  // Rows in order only: every row of a part that ends above the picture's
  // last row has been kept, so the rest of the file need not be read.
  [[nodiscard]] bool partDone() const { return ordered_ && part_.bottom < kept_.height && keptRows_ >= part_.bottom; }
  // After begin: the kept picture's size.
  [[nodiscard]] Size kept() const { return kept_; }
  // After begin: the picture that out is a part of (the kept picture, or
  // the drawn one when stretched on the way), and where out lies in it.
  [[nodiscard]] Size whole() const { return smooth_ ? drawn_ : kept_; }
  [[nodiscard]] Rect placed() const;

  // The buffer for the next row (decoded().width pixels, premultiplied
  // 0xAARRGGBB); valid until commit().
  [[nodiscard]] Pixel* next();
  void commit();
  // The next `count` rows, each equal to `row` (decoded().width pixels): a
  // canvas around a picture, rows a file never reached. Summed at once when
  // shrunk.
  void commitRows(const Pixel* row, int count);
  // The rows not delivered (a truncated file) become `fill` (none needed
  // once the part is done).
  void finish(Pixel fill);

  // Pixels in any order: begin, then put() every pixel once, then finish().
  void beginScattered(Size decoded);
  // n pixels of row y, pixel i at column x0 + i * dx. Throws LoadCancelled
  // when the load was cancelled.
  void put(int y, const Pixel* px, int x0 = 0, int dx = 1, int n = -1);
  // The same whole row (decoded().width pixels) on rows y0 <= y < y1.
  void putRows(int y0, int y1, const Pixel* row);
  void finish();

  // The load failed: what was kept is dropped.
  void drop() { out_.drop(); }

 private:
  void start(Size decoded);
  // Kept row r (kept().width pixels) into out, when it is in the part.
  void keep(int r, const Pixel* row);
  // The part's row r of out, filtered, is complete.
  void rowDone(int r, Pixel* row);
  [[nodiscard]] PictureFilter filter() const { return shown_ ? shown_->filter : PictureFilter::None; }

  std::optional<BitmapStore> bitmap_;
  PixelStore& out_;
  Size drawn_;
  const std::atomic<bool>* cancel_;
  std::optional<ShownPart> shown_;
  Size decoded_;
  Size kept_;
  Rect part_;
  bool direct_ = false;  // rows of the part are decoded straight into out
  bool ordered_ = false;  // rows arrive top to bottom (begin, not beginScattered)
  int y_ = 0;
  int keptRows_ = 0;  // rows of the kept picture complete so far
  std::optional<AreaScaler> scaler_;
  std::optional<AreaAccumulator> sums_;
  std::optional<SmoothScaler> smooth_;
  std::vector<Pixel> row_;
  std::vector<Pixel> filtered_;  // a kept row filtered before it is stretched
  Pixel* directRow_ = nullptr;
};

}  // namespace lantern
