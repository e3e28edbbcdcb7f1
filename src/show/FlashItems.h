#pragma once
// Where the show hands a Flash item over, and the rules of its timing.
//
// A Flash item's Duration: -2 leaves the movie's end unwatched; every
// negative value becomes a day (86400 s) in the show's working copy when the
// movie is loaded, so the show's interval is a day and the movie's own end,
// or the end of the show, decides. From its second showing on, an item that
// was -2 is therefore watched like any other movie. The display time starts
// at the movie's first drawn frame (below).
#include <string>

namespace lantern {

inline constexpr int kFlashTimerMs = 100;  // how often a playing movie is watched
inline constexpr int kUnwatchedDurationSeconds = 86400;

struct FlashDurationRule {
  bool watchEnd = true;  // FlashTimer runs while the movie plays
  int duration = 0;      // the item's Duration from now on
  friend constexpr bool operator==(const FlashDurationRule&, const FlashDurationRule&) = default;
};

[[nodiscard]] constexpr FlashDurationRule flashDurationRule(int duration) {
  return {duration != -2, duration < 0 ? kUnwatchedDurationSeconds : duration};
}

// FlashTimer's test: the movie on the screen has stopped by itself.
[[nodiscard]] constexpr bool flashMovieEnded(bool flashPlaying, bool moviePlaying) {
  return flashPlaying && !moviePlaying;
}

// A movie's display time counts from its first drawn frame: the player may
// take seconds to start. Until then the show's timer rests; a movie that has
// drawn nothing this long after its load is given up, and the show goes on.
inline constexpr int kFlashFirstFrameWaitMs = 30000;

enum class FirstFrameWait { Waiting, Drawn, GiveUp };

[[nodiscard]] constexpr FirstFrameWait firstFrameWait(bool frameDrawn, int waitedMs) {
  if (frameDrawn) return FirstFrameWait::Drawn;
  return waitedMs >= kFlashFirstFrameWaitMs ? FirstFrameWait::GiveUp : FirstFrameWait::Waiting;
}

class FlashItems {
 public:
  virtual ~FlashItems() = default;
  // Loads the movie file into a fresh control in the movie panel, placed for
  // size mode `sizeMode`, and shows it; the movie takes no mouse input when
  // `mouseInput` is false. Throws when the control cannot be had or the movie
  // cannot be loaded: the load then fails like a damaged item.
  virtual void loadFlash(const std::string& file, int sizeMode, bool mouseInput) = 0;
  virtual void play() = 0;
  // Still playing; false once the movie has stopped (or its player is gone).
  [[nodiscard]] virtual bool isPlaying() = 0;
  // The loaded movie has drawn its first frame.
  [[nodiscard]] virtual bool frameDrawn() = 0;
  // CloseAndStopFlash's part of the control: stop, hide it and the panel,
  // unload the movie.
  virtual void closeAndStop() = 0;
};

}  // namespace lantern
