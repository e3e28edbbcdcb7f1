// Writes a large progressive JPEG of a pattern for the memory benchmarks,
// one row at a time (the encoder itself holds every coefficient):
//
//   progressive_jpeg OUT WIDTH HEIGHT PATTERN
//
// PATTERN: "gradient" (diagonal bands of grey levels in colour), "flat" (one
// colour), "first-only" (blocks of 512 pixels of a colour each, written as
// one scan of each block's first coefficient) or "noise" (nearly noise, the
// most coefficients a picture has).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>  // after cstdio, which it needs

namespace {

int level(const std::string& pattern, int x, int y) {
  if (pattern == "gradient") return (x / 63 + y / 47) & 0xFF;
  if (pattern == "flat") return 90;
  if (pattern == "first-only") return (x / 512 + y / 512) * 9 & 0xFF;
  const std::uint32_t h = (std::uint32_t(x) * 2654435761u) ^ (std::uint32_t(y) * 40503u + 0x9E3779B9u);
  return int((h ^ (h >> 15)) * 2246822519u >> 24);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s OUT WIDTH HEIGHT gradient|flat|first-only|noise\n", argv[0]);
    return 2;
  }
  const int width = std::atoi(argv[2]), height = std::atoi(argv[3]);
  const std::string pattern = argv[4];
  if (width <= 0 || height <= 0 || width > 65500 || height > 65500 ||
      (pattern != "gradient" && pattern != "flat" && pattern != "first-only" && pattern != "noise")) {
    std::fprintf(stderr, "%s: bad size or pattern\n", argv[0]);
    return 2;
  }
  std::FILE* f = std::fopen(argv[1], "wb");
  if (!f) {
    std::perror(argv[1]);
    return 1;
  }
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr err{};
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, f);
  cinfo.image_width = JDIMENSION(width);
  cinfo.image_height = JDIMENSION(height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_simple_progression(&cinfo);
  jpeg_scan_info firstOnly{3, {0, 1, 2, 0}, 0, 0, 0, 0};
  if (pattern == "first-only") {
    cinfo.scan_info = &firstOnly;
    cinfo.num_scans = 1;
  }
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<JSAMPLE> row(std::size_t(width) * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int v = level(pattern, x, y);
      row[std::size_t(x) * 3] = JSAMPLE(v);
      row[std::size_t(x) * 3 + 1] = JSAMPLE(255 - v);
      row[std::size_t(x) * 3 + 2] = JSAMPLE(v / 2);
    }
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&cinfo, &r, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return std::fclose(f) == 0 ? 0 : 1;
}
