#include "show/JpegDecoder.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <jpeglib.h>
// After jpeglib.h, which it needs.
#include <jerror.h>

#include "show/JpegCoefficients.h"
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

// Reads the bytes for libjpeg in blocks, from the start of the source. A
// source that ends early ends the picture as libjpeg's own file reader
// does: a warning and an end-of-image marker. A source that fails leaves
// through the error path with its message.
struct SourceManager {
  static constexpr std::size_t kBlock = 64 * 1024;
  jpeg_source_mgr pub{};
  payload::ByteSource* bytes = nullptr;
  std::int64_t position = 0;
  bool started = false;
  std::vector<JOCTET> block;
};

extern "C" void onJpegSourceInit(j_decompress_ptr) {}
extern "C" void onJpegSourceTerm(j_decompress_ptr) {}

extern "C" boolean onJpegFill(j_decompress_ptr cinfo) {
  auto* src = reinterpret_cast<SourceManager*>(cinfo->src);
  std::size_t n = 0;
  bool failed = false;
  try {
    n = src->bytes->readAt(src->position, {src->block.data(), src->block.size()});
  } catch (const std::exception& e) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    std::snprintf(err->message, sizeof err->message, "%s", e.what());
    failed = true;
  }
  // Out of the handler before jumping.
  if (failed) std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
  if (n == 0) {
    if (!src->started) ERREXIT(cinfo, JERR_INPUT_EMPTY);
    WARNMS(cinfo, JWRN_JPEG_EOF);
    src->block[0] = 0xFF;
    src->block[1] = JPEG_EOI;
    n = 2;
  }
  src->position += std::int64_t(n);
  src->started = true;
  src->pub.next_input_byte = src->block.data();
  src->pub.bytes_in_buffer = n;
  return TRUE;
}

extern "C" void onJpegSkip(j_decompress_ptr cinfo, long count) {
  auto* src = reinterpret_cast<SourceManager*>(cinfo->src);
  if (count <= 0) return;
  if (std::size_t(count) <= src->pub.bytes_in_buffer) {
    src->pub.next_input_byte += count;
    src->pub.bytes_in_buffer -= std::size_t(count);
    return;
  }
  src->position += count - std::int64_t(src->pub.bytes_in_buffer);
  src->pub.bytes_in_buffer = 0;
}

// Owns the decompressor; destroyed on every path out.
struct Session {
  jpeg_decompress_struct cinfo{};
  ErrorManager err{};
  SourceManager source;
  JpegCoefficients coefficients;  // outlives jpeg_destroy_decompress

  explicit Session(payload::ByteSource& bytes, DamagedData damaged = DamagedData::Tolerate) {
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = onJpegError;
    err.pub.emit_message = onJpegMessage;
    err.message[0] = 0;
    err.refuseWarnings = damaged == DamagedData::Refuse;
    source.bytes = &bytes;
    source.block.resize(SourceManager::kBlock);
    source.pub.init_source = onJpegSourceInit;
    source.pub.fill_input_buffer = onJpegFill;
    source.pub.skip_input_data = onJpegSkip;
    source.pub.resync_to_restart = jpeg_resync_to_restart;
    source.pub.term_source = onJpegSourceTerm;
  }
  ~Session() { jpeg_destroy_decompress(&cinfo); }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // After jpeg_create_decompress, which clears the fields.
  void attachSource() { cinfo.src = &source.pub; }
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

Size readJpegSize(payload::ByteSource& bytes) {
  Session s(bytes);
  if (setjmp(s.err.jump)) fail(s);
  jpeg_create_decompress(&s.cinfo);
  s.attachSource();
  jpeg_read_header(&s.cinfo, TRUE);
  return {int(s.cinfo.image_width), int(s.cinfo.image_height)};
}

Size decodeJpeg(payload::ByteSource& bytes, PictureRows& rows, int denominator,
                std::int64_t maxPixels, DamagedData damaged) {
  bytes.readsForward();  // libjpeg reads block after block, skipping only ahead
  Session s(bytes, damaged);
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
  s.coefficients.attach(s.cinfo);
  s.cinfo.progress = &progress.pub;
  // Progressive files keep all coefficients in memory: bound that too.
  s.cinfo.mem->max_memory_to_use = static_cast<long>(std::min<std::int64_t>(
      maxPixels * 4 + (std::int64_t(64) << 20), std::int64_t(1) << 40));
  s.attachSource();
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
  while (s.cinfo.output_scanline < s.cinfo.output_height && !rows.partDone()) {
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
