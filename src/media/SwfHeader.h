#pragma once
// The frame size of a Flash movie, read from its file header.
//
// An uncompressed movie ("FWS") holds its frame rectangle at byte 8, after
// the signature, the version and the file length. A compressed movie holds
// the same bytes inside its compressed body: "CWS" movies are a zlib stream
// from byte 8 on; "ZWS" movies are raw LZMA after a 4-byte compressed length
// and the 5 bytes of LZMA properties. Any other signature is read like an
// uncompressed movie.
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

#include "core/Rect.h"

namespace lantern::media {

class SwfError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Bytes of the rectangle record that the size is read from (5 + 4 x 31 bits).
inline constexpr std::size_t kSwfRectBytes = 17;
// A movie file shorter than this cannot hold the header.
inline constexpr std::size_t kSwfMinFileBytes = 8 + kSwfRectBytes;

// The width and height in pixels of the RECT record that starts `rect`
// (Xmax and Ymax in twips, divided by 20; Xmin and Ymin taken as 0).
// `rect` holds kSwfRectBytes bytes.
[[nodiscard]] Size swfRectSize(std::span<const std::uint8_t, kSwfRectBytes> rect);

// ReadSwfFrameSize: the movie's frame size in pixels. Throws SwfError when
// the file cannot be opened, is shorter than kSwfMinFileBytes, or is a
// compressed movie whose header cannot be decompressed.
[[nodiscard]] Size ReadSwfFrameSize(const std::string& path);

}  // namespace lantern::media
