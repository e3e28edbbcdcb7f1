#pragma once
// Where a JPEG decompressor keeps a whole picture's coefficients (a
// progressive file holds them all until its last scan, 128 bytes for every
// 8 x 8 block): in blocks mapped fresh from the system, in huge pages where
// given. libjpeg's own manager takes them from the heap and clears every
// row before its first use, page fault by page fault; fresh pages are zero
// already. And a file cut short, or one whose header claims more than its
// scans hold, costs only the rows its scans wrote: rows never written are
// read from one spare row of zeros.
//
// A component decoded to 1 x 1 or 2 x 2 pixels a block (a picture shrunk
// 8 or 4 times, or its colour planes) keeps less (CoefficientsKept): the
// first coefficient of each block, which is all a 1 x 1 transform reads,
// or the top-left 2 x 2 (libjpeg's 2 x 2 transform also reads a few of the
// higher ones, whose share of a pixel is small: pixels may differ from its
// own by a few levels). Of the others, one bit each says whether it is
// non-zero, which is all a later scan refining it reads. Whole blocks then
// exist only for the rows the decoder works on. Larger transforms keep
// every coefficient, and pixels exactly as libjpeg's. Everything else stays
// with libjpeg's manager.
#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>

#include <jpeglib.h>

namespace lantern {

// The coefficients of a block (natural order, row by row) kept for an
// inverse transform to scaledSize x scaledSize pixels: the top-left
// scaledSize x scaledSize at 1 and 2, all 64 at any other size.
struct CoefficientsKept {
  int count = 64;
  std::array<std::uint8_t, 64> at{};
  std::uint64_t dropped = 0;  // a bit for each coefficient not kept

  [[nodiscard]] bool whole() const { return count == 64; }
};
[[nodiscard]] CoefficientsKept coefficientsKept(int scaledSize);

class JpegCoefficients {
 public:
  JpegCoefficients();
  ~JpegCoefficients();
  JpegCoefficients(const JpegCoefficients&) = delete;
  JpegCoefficients& operator=(const JpegCoefficients&) = delete;

  // Takes over the coefficient arrays of cinfo, right after
  // jpeg_create_decompress (it uses cinfo.client_data). Arrays beyond
  // cinfo.mem->max_memory_to_use in all fail the decode, as they fail with
  // libjpeg's manager. Outlives cinfo's jpeg_destroy_decompress.
  void attach(jpeg_decompress_struct& cinfo);

  struct Store;  // what libjpeg's calls reach through cinfo

 private:
  std::unique_ptr<Store> store_;
};

}  // namespace lantern
