#pragma once
// One line of the Flash player helper's output (see src/flashplayer/main.cpp):
// "ready", "warm" and "error TEXT" about the helper, or "N EVENT ..." about
// the movie of its Nth load command.
#include <string>
#include <string_view>

namespace lantern::platform {

struct FlashPlayerEvent {
  enum class Kind { Other, Loaded, Frame, Playing, Stopped, Error };
  int movie = 0;  // 0: about no movie in particular
  Kind kind = Kind::Other;
  std::string text;  // an error's text
};

[[nodiscard]] FlashPlayerEvent parseFlashPlayerEvent(std::string_view line);

}  // namespace lantern::platform
