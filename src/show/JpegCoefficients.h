#pragma once
// Where a JPEG decompressor keeps a whole picture's coefficients (a
// progressive file holds them all until its last scan, 128 bytes for every
// 8 x 8 block): in blocks mapped fresh from the system, in huge pages where
// given. libjpeg's own manager takes them from the heap and clears every
// row before its first use, page fault by page fault; fresh pages are zero
// already. And a file cut short, or one whose header claims more than its
// scans hold, costs only the rows its scans wrote: rows never written are
// read from one spare row of zeros. Everything else stays with libjpeg's
// manager.
#include <cstdio>
#include <memory>

#include <jpeglib.h>

namespace lantern {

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
