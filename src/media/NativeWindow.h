#pragma once
// A native window handle (an X11 window id), 0 for none.
#include <cstdint>

namespace lantern::media {

using NativeWindow = std::uint64_t;

}  // namespace lantern::media
