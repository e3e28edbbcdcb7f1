#include "show/ShowBackground.h"

#include <filesystem>
#include <system_error>

#include "payload/EntrySource.h"
#include "payload/Extract.h"
#include "show/Background.h"

namespace lantern {

std::uint32_t ShowBackground::chooseColours(payload::PayloadHeader& h, Random& rng) {
  std::uint32_t windowColour = h.BackColor1;
  if (h.RandomBackColors) {
    h.BackColor1 = randomColorRef(rng);
    h.BackColor2 = randomColorRef(rng);
    windowColour = h.BackColor1;
  }
  if (h.RandomBackStyle) h.BackStyle = randomBackStyle(rng);
  return windowColour;
}

void ShowBackground::paint(const payload::PayloadHeader& h) {
  PaintBackground(bitmap_, h.BackStyle, h.BackColor1, h.BackColor2, bitmap_.rect());
  if (picture_)
    DrawBackgroundPicture(bitmap_, bitmap_.width(), bitmap_.height(), h.BackPictureMode, *picture_);
}

void ShowBackground::paintAtRead(const payload::Payload& p, Size size) {
  bitmap_.resize(size.width, size.height, 0xFF000000);
  picture_.reset();
  if (p.header.BackPictureSize != 0) {
    const std::string file = payload::backgroundPictureFileName(p);
    Bitmap32 picture;
    const bool extracted =
        payload::ExtractToFile(p.exePath, file, payload::backgroundPictureSource(p)).ok;
    try {
      if (!extracted) throw PictureError("background picture could not be extracted");
      loader_.load(file, picture);
    } catch (...) {
      std::error_code ec;
      std::filesystem::remove(file, ec);
      throw;
    }
    std::error_code ec;
    std::filesystem::remove(file, ec);
    picture_ = std::move(picture);
  }
  paint(p.header);
}

void ShowBackground::repaintForItem(payload::PayloadHeader& h, Random& rng) {
  if (h.RandomBackColors) {
    h.BackColor1 = randomColorRef(rng);
    h.BackColor2 = randomColorRef(rng);
  }
  if (h.RandomBackStyle) h.BackStyle = randomBackStyle(rng);
  paint(h);
}

}  // namespace lantern
