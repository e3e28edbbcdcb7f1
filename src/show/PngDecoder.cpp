#include "show/PngDecoder.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <string>
#include <vector>

#include "show/Blend.h"
#include "show/PictureLoader.h"

namespace lantern {
namespace {

// libpng reports fatal errors through a callback that must not return: it
// jumps back to the decoding function, which turns it into a PictureError.
struct Session {
  payload::ByteSource& bytes;
  std::int64_t position = 0;
  png_structp png = nullptr;
  png_infop info = nullptr;
  std::string message;

  explicit Session(payload::ByteSource& from) : bytes(from) {
    png = png_create_read_struct(PNG_LIBPNG_VER_STRING, this, onError, onWarning);
    if (png) info = png_create_info_struct(png);
    if (!png || !info) {
      png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
      throw PictureError("PNG: out of memory");
    }
    png_set_read_fn(png, this, onRead);
  }
  ~Session() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // A short read is an error, as with libpng's own file reader.
  static void onRead(png_structp png, png_bytep data, std::size_t length) {
    auto* s = static_cast<Session*>(png_get_io_ptr(png));
    std::size_t n = 0;
    bool failed = false;
    try {
      n = s->bytes.readAt(s->position, {data, length});
    } catch (const std::exception& e) {
      s->message = e.what();
      failed = true;
    }
    // Out of the handler before jumping.
    if (failed) png_longjmp(png, 1);
    s->position += std::int64_t(n);
    if (n != length) png_error(png, "Read Error");
  }
  static void onError(png_structp png, png_const_charp text) {
    static_cast<Session*>(png_get_error_ptr(png))->message = text ? text : "error";
    png_longjmp(png, 1);
  }
  static void onWarning(png_structp, png_const_charp) {}  // keep decoding

  Size header() {
    png_read_info(png, info);
    return {int(png_get_image_width(png, info)), int(png_get_image_height(png, info))};
  }
};

[[noreturn]] void fail(const Session& s) { throw PictureError("PNG: " + s.message); }

// Every colour type and depth becomes 8-bit BGRA, i.e. 0xAARRGGBB pixels.
void askForBgra(png_structp png, png_infop info) {
  const int type = png_get_color_type(png, info);
  const int depth = png_get_bit_depth(png, info);
  if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (type == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  const bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  if (transparency) png_set_tRNS_to_alpha(png);
  if (depth == 16) png_set_scale_16(png);
  if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  png_set_bgr(png);
  if (!(type & PNG_COLOR_MASK_ALPHA) && !transparency) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
}

}  // namespace

Size readPngSize(payload::ByteSource& bytes) {
  Session s(bytes);
  if (setjmp(png_jmpbuf(s.png))) fail(s);
  return s.header();
}

Size decodePng(payload::ByteSource& bytes, PictureRows& rows, std::int64_t maxPixels) {
  Session s(bytes);
  // Only the session (outside) owns resources; the frames the jump skips
  // are libpng's and this function's plain values.
  std::vector<Pixel> part;
  if (setjmp(png_jmpbuf(s.png))) fail(s);
  const Size size = s.header();
  if (size.isEmpty()) throw PictureError("PNG: picture has no pixels");
  if (size.area() > maxPixels || size.area() > Bitmap32::kMaxPixels)
    throw PictureError("PNG: picture too large");
  askForBgra(s.png, s.info);
  const bool interlaced = png_get_interlace_type(s.png, s.info) == PNG_INTERLACE_ADAM7;
  png_read_update_info(s.png, s.info);
  if (png_get_rowbytes(s.png, s.info) != std::size_t(size.width) * 4)
    throw PictureError("PNG: unexpected row layout");

  if (!interlaced) {
    rows.begin(size);
    for (int y = 0; y < size.height && !rows.partDone(); ++y) {
      Pixel* row = rows.next();
      png_read_row(s.png, reinterpret_cast<png_bytep>(row), nullptr);
      premultiplyRow(row, size.width);
      rows.commit();
    }
    return size;
  }
  // Adam7: seven passes, each a smaller picture of every n-th pixel; each
  // pass's pixels go straight where they belong (libpng skips the passes
  // that hold none).
  part.resize(std::size_t(size.width));
  rows.beginScattered(size);
  const png_uint_32 w = png_uint_32(size.width), h = png_uint_32(size.height);
  for (int pass = 0; pass < 7; ++pass) {
    const int cols = int(PNG_PASS_COLS(w, pass)), passRows = int(PNG_PASS_ROWS(h, pass));
    if (cols == 0 || passRows == 0) continue;
    for (int j = 0; j < passRows; ++j) {
      png_read_row(s.png, reinterpret_cast<png_bytep>(part.data()), nullptr);
      premultiplyRow(part.data(), cols);
      rows.put(int(PNG_PASS_START_ROW(pass)) + j * int(PNG_PASS_ROW_OFFSET(pass)), part.data(),
               int(PNG_PASS_START_COL(pass)), int(PNG_PASS_COL_OFFSET(pass)), cols);
    }
  }
  rows.finish();
  return size;
}

}  // namespace lantern
