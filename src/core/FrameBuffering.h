#pragma once
// How a worker that draws straight into a window's screen picture (see
// Surface) goes from one frame to the next.
namespace lantern {

enum class FrameBuffering {
  // Every frame is drawn into the screen picture itself, once the display
  // has read the frame before from it.
  Single,
  // Frames alternate between the screen picture and a second one, so a
  // frame is drawn while the display still reads the one before. Only for
  // drawings that never read the picture they draw on: each frame starts
  // from the frame before the one shown last.
  Double,
};

}  // namespace lantern
