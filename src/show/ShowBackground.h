#pragma once
// The painted background of a show and its optional picture: painted when the
// payload is read, optionally again before every item.
#include <optional>

#include "core/Bitmap32.h"
#include "core/Random.h"
#include "payload/PayloadReader.h"
#include "show/PictureLoader.h"

namespace lantern {

class ShowBackground {
 public:
  explicit ShowBackground(const PictureLoader& loader) : loader_(loader) {}

  // Before the directories are read: random colours and style when asked for
  // (they replace the header's working values). Answers the window colour.
  std::uint32_t chooseColours(payload::PayloadHeader& header, Random& rng);

  // After the directories: paints the pattern at `size` and draws the
  // background picture over it. A background picture that cannot be
  // extracted or decoded throws (the payload read fails).
  void paintAtRead(const payload::Payload& payload, Size size);

  // Before an item when BackPerItem is set: new random colours and style
  // when asked for, then the pattern and the picture again.
  void repaintForItem(payload::PayloadHeader& header, Random& rng);

  [[nodiscard]] const Bitmap32& bitmap() const { return bitmap_; }
  [[nodiscard]] bool hasPicture() const { return picture_.has_value(); }

 private:
  void paint(const payload::PayloadHeader& header);

  const PictureLoader& loader_;
  Bitmap32 bitmap_;
  std::optional<Bitmap32> picture_;
};

}  // namespace lantern
