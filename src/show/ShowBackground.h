#pragma once
// The painted background of a show and its optional picture: painted while
// the saver is read, optionally again before every item.
#include <atomic>
#include <optional>

#include "core/Bitmap32.h"
#include "core/Random.h"
#include "payload/PayloadFiles.h"
#include "show/PictureLoader.h"
#include "show/ShowSetup.h"

namespace lantern {

class ShowBackground {
 public:
  ShowBackground(const PictureLoader& loader, BackgroundLook look) : loader_(loader), look_(look) {}

  // Before the directories are read: random colours and style when asked for
  // (they replace the working values). Answers the window colour.
  std::uint32_t chooseColours(Random& rng);

  // In the payload's background stage, and again when the window changes
  // size: paints the pattern at `size` and
  // draws the background picture over it. A background picture that cannot
  // be extracted or decoded throws (the payload read fails). May run off the
  // main thread while nothing else uses this background; with cancel given,
  // the decode stops (LoadCancelled) once it is set.
  void paintAtRead(const payload::PayloadFiles& files, Size size, const std::atomic<bool>* cancel = nullptr);

  // Before an item when BackPerItem is set: new random colours and style
  // when asked for, then the pattern and the picture again.
  void repaintForItem(Random& rng);

  [[nodiscard]] const Bitmap32& bitmap() const { return bitmap_; }
  [[nodiscard]] const BackgroundLook& look() const { return look_; }

 private:
  void paint();

  const PictureLoader& loader_;
  BackgroundLook look_;  // the working colours and style
  Bitmap32 bitmap_;
  std::optional<Bitmap32> picture_;  // its top-left part that can show
  Size pictureSize_;  // its own size (picture_ may be smaller)
};

}  // namespace lantern
