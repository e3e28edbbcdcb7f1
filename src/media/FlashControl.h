#pragma once
// The Flash control: a player that loads a movie by path into a window,
// plays and stops it, and says whether it still plays.
//
// The player is a module of its own (a web engine); it is started once,
// early, because its start takes a while, and only for shows that hold Flash
// movies. A module that cannot be found or started makes start() throw
// FlashError; a module that goes away later just stops playing.
#include <stdexcept>
#include <string>

#include "core/Rect.h"
#include "media/NativeWindow.h"

namespace lantern::media {

class FlashError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class MouseInput { Taken, Ignored };

class FlashControl {
 public:
  virtual ~FlashControl() = default;
  // Starts the module unless it runs. Throws FlashError.
  virtual void start() = 0;
  // Movie := path: a fresh player loads it, filling `window` (size `size`).
  // Throws FlashError when the module is not running.
  virtual void setMovie(const std::string& path, NativeWindow window, Size size, MouseInput mouse) = 0;
  virtual void play() = 0;
  virtual void stop() = 0;
  // Playing: true from setMovie until the movie stops by itself, stop() or
  // close() is called, or the module goes away.
  [[nodiscard]] virtual bool isPlaying() const = 0;
  // The movie of the last setMovie has drawn its first frame.
  [[nodiscard]] virtual bool frameDrawn() const = 0;
  // Hides the player and unloads the movie (Movie := "none").
  virtual void close() = 0;
};

}  // namespace lantern::media
