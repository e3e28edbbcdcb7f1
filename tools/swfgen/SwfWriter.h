#pragma once
// Writes small valid Flash movies for tests and the demo: a coloured
// rectangle that moves across the stage one step per frame, and a stop
// action on the last frame, so the movie ends by itself.
#include <cstdint>
#include <vector>

namespace lantern::swfgen {

enum class SwfCompression { None, Zlib, Lzma };  // FWS, CWS, ZWS

struct SwfMovie {
  int width = 320;   // stage, pixels
  int height = 240;
  int frameRate = 24;  // frames per second
  int frames = 48;     // the movie stops on the last one
  std::uint32_t background = 0x203040;  // 0xRRGGBB
  std::uint32_t shape = 0xF0C020;
  int shapeSize = 40;  // pixels; the square moves from the left edge to the right
  int version = 10;
  bool stopAtEnd = true;  // false: the timeline loops for ever
  SwfCompression compression = SwfCompression::None;
};

[[nodiscard]] std::vector<std::uint8_t> writeSwf(const SwfMovie& movie);

}  // namespace lantern::swfgen
