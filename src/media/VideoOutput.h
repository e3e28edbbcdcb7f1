#pragma once
// Where a video's frames are shown: the show's own picture, with no window
// of the player's. The player renders each frame at the size of its display
// rectangle and hands it over on the thread that owns the player.
#include "core/Bitmap32.h"
#include "core/Rect.h"

namespace lantern::media {

class VideoOutput {
 public:
  virtual ~VideoOutput() = default;
  // A frame: the pixels frame.size() large at the top-left of `pixels`
  // (whose rows may be wider), to be drawn at frame (the display
  // rectangle, in the output's own coordinates).
  virtual void showFrame(const Bitmap32& pixels, const Rect& frame) = 0;
};

}  // namespace lantern::media
