#include "show/JpegDecoder.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "show/PictureLoader.h"

namespace lantern {
namespace {

// libjpeg reports fatal errors through error_exit, which must not return:
// jump back to the decoding function, which turns it into a PictureError.
struct ErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
  bool cancelled;
  bool refuseWarnings;
};

// Called between the scans of a progressive file (and every few rows of
// others): a cancelled load leaves through the error path.
struct ProgressManager {
  jpeg_progress_mgr pub;
  const PictureRows* rows;
};

extern "C" void onJpegProgress(j_common_ptr cinfo) {
  const auto* progress = reinterpret_cast<ProgressManager*>(cinfo->progress);
  if (!progress->rows->cancelled()) return;
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  err->cancelled = true;
  std::longjmp(err->jump, 1);
}

extern "C" void onJpegError(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->message);
  std::longjmp(err->jump, 1);
}

// Warnings (level -1: a truncated file, a damaged block): keep decoding,
// unless damage is to be refused.
extern "C" void onJpegMessage(j_common_ptr cinfo, int level) {
  if (level < 0 && reinterpret_cast<ErrorManager*>(cinfo->err)->refuseWarnings) onJpegError(cinfo);
}

// Owns the decompressor and the file; destroyed on every path out.
struct Session {
  jpeg_decompress_struct cinfo{};
  ErrorManager err{};
  std::FILE* file = nullptr;

  explicit Session(const std::filesystem::path& path, DamagedData damaged = DamagedData::Tolerate) {
    file = std::fopen(path.c_str(), "rb");
    if (!file) throw PictureError("cannot open " + path.string());
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = onJpegError;
    err.pub.emit_message = onJpegMessage;
    err.message[0] = 0;
    err.refuseWarnings = damaged == DamagedData::Refuse;
  }
  ~Session() {
    jpeg_destroy_decompress(&cinfo);
    if (file) std::fclose(file);
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
};

[[noreturn]] void fail(const Session& s) {
  throw PictureError(std::string("JPEG: ") + s.err.message);
}

// Adobe CMYK JPEGs store inverted values; colour = c * k / 255 per channel.
void cmykRowToPixels(const std::uint8_t* in, Pixel* out, int width, bool inverted) {
  for (int x = 0; x < width; ++x, in += 4) {
    unsigned c = in[0], m = in[1], y = in[2], k = in[3];
    if (!inverted) {
      c = 255 - c;
      m = 255 - m;
      y = 255 - y;
      k = 255 - k;
    }
    const unsigned r = (c * k + 127) / 255, g = (m * k + 127) / 255, b = (y * k + 127) / 255;
    out[x] = 0xFF000000u | (r << 16) | (g << 8) | b;
  }
}

}  // namespace

int jpegScaleDenominator(Size full, Size drawn) {
  if (drawn.isEmpty() || full.isEmpty()) return 1;
  for (int d : {8, 4, 2})
    if (full.width / d >= drawn.width && full.height / d >= drawn.height) return d;
  return 1;
}

Size readJpegSize(const std::filesystem::path& path) {
  Session s(path);
  if (setjmp(s.err.jump)) fail(s);
  jpeg_create_decompress(&s.cinfo);
  jpeg_stdio_src(&s.cinfo, s.file);
  jpeg_read_header(&s.cinfo, TRUE);
  return {int(s.cinfo.image_width), int(s.cinfo.image_height)};
}

Size decodeJpeg(const std::filesystem::path& path, PictureRows& rows, int denominator,
                std::int64_t maxPixels, DamagedData damaged) {
  Session s(path, damaged);
  // Nothing with a destructor lives between here and the decoder calls, so
  // the jump back from onJpegError skips no cleanup.
  ProgressManager progress{};
  progress.pub.progress_monitor = onJpegProgress;
  progress.rows = &rows;
  if (setjmp(s.err.jump)) {
    if (s.err.cancelled) throw LoadCancelled();
    fail(s);
  }
  jpeg_create_decompress(&s.cinfo);
  s.cinfo.progress = &progress.pub;
  // Progressive files keep all coefficients in memory: bound that too.
  s.cinfo.mem->max_memory_to_use = static_cast<long>(std::min<std::int64_t>(
      maxPixels * 4 + (std::int64_t(64) << 20), std::int64_t(1) << 40));
  jpeg_stdio_src(&s.cinfo, s.file);
  jpeg_read_header(&s.cinfo, TRUE);
  const Size full{int(s.cinfo.image_width), int(s.cinfo.image_height)};

  s.cinfo.scale_num = 1;
  s.cinfo.scale_denom = static_cast<unsigned>(denominator);
  const bool cmyk = s.cinfo.jpeg_color_space == JCS_CMYK || s.cinfo.jpeg_color_space == JCS_YCCK;
  s.cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRX;  // BGRX bytes = 0xFFRRGGBB
  jpeg_calc_output_dimensions(&s.cinfo);
  const std::int64_t ow = s.cinfo.output_width, oh = s.cinfo.output_height;
  if (ow <= 0 || oh <= 0 || ow * oh > maxPixels || ow * oh > Bitmap32::kMaxPixels) {
    throw PictureError("JPEG: picture too large");
  }
  rows.begin({int(ow), int(oh)});

  jpeg_start_decompress(&s.cinfo);
  const bool inverted = s.cinfo.saw_Adobe_marker;
  // A CMYK row is decoded into a side buffer first (4 bytes a pixel as well).
  thread_local std::vector<std::uint8_t> cmykRow;
  if (cmyk) cmykRow.resize(std::size_t(ow) * 4);
  while (s.cinfo.output_scanline < s.cinfo.output_height) {
    Pixel* out = rows.next();
    JSAMPROW row = cmyk ? cmykRow.data() : reinterpret_cast<JSAMPROW>(out);
    if (jpeg_read_scanlines(&s.cinfo, &row, 1) != 1) break;
    if (cmyk) cmykRowToPixels(cmykRow.data(), out, int(ow), inverted);
    rows.commit();
  }
  rows.finish(0xFF000000u);
  jpeg_abort_decompress(&s.cinfo);
  return full;
}

}  // namespace lantern
