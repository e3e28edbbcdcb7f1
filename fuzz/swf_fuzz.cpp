// The SWF header reader: the frame size of a movie file, plain, zlib or
// LZMA compressed. A damaged movie must end in a SwfError.
#include <cstdint>

#include "FuzzFile.h"
#include "media/SwfHeader.h"

using namespace lantern;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string file = fuzz::writeInput("movie.swf", data, size);
  try {
    (void)media::ReadSwfFrameSize(file);
  } catch (const media::SwfError&) {
  }
  return 0;
}
