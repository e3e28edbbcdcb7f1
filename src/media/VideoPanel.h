#pragma once
// The panel a movie plays in (PanelDisplay): black, on the primary monitor,
// hidden while no movie shows.
#include "core/Rect.h"
#include "media/MediaPlayer.h"

namespace lantern::media {

class VideoPanel {
 public:
  virtual ~VideoPanel() = default;
  [[nodiscard]] virtual Size screenSize() const = 0;  // the primary screen
  [[nodiscard]] virtual NativeWindow window() = 0;     // where a player draws
  virtual void place(const Rect& r) = 0;               // screen coordinates
  virtual void show() = 0;
  virtual void hide() = 0;
};

}  // namespace lantern::media
