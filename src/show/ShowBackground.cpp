#include "show/ShowBackground.h"

#include "show/Background.h"

namespace lantern {

std::uint32_t ShowBackground::chooseColours(Random& rng) {
  std::uint32_t windowColour = look_.BackColor1;
  if (look_.RandomBackColors) {
    look_.BackColor1 = randomColorRef(rng);
    look_.BackColor2 = randomColorRef(rng);
    windowColour = look_.BackColor1;
  }
  if (look_.RandomBackStyle) look_.BackStyle = randomBackStyle(rng);
  return windowColour;
}

void ShowBackground::paint() {
  PaintBackground(bitmap_, look_.BackStyle, look_.BackColor1, look_.BackColor2, bitmap_.rect());
  if (picture_)
    DrawBackgroundPicture(bitmap_, bitmap_.width(), bitmap_.height(), look_.BackPictureMode, *picture_,
                          pictureSize_);
}

void ShowBackground::paintAtRead(const payload::PayloadFiles& files, Size size, const std::atomic<bool>* cancel) {
  bitmap_.resize(size.width, size.height);  // the pattern writes every pixel
  picture_.reset();
  if (files.hasBackPicture()) {
    const std::unique_ptr<payload::ByteSource> bytes = files.openBackPicture();
    if (!bytes) throw PictureError("background picture could not be extracted");
    const PictureFormat format = pictureFormatOf(files.backPictureExt());
    if (format == PictureFormat::Unknown)
      throw PictureError("no picture loader for '" + files.backPictureExt() + "'");
    // Kept only as large as it is drawn: a picture that is shrunk anyway is
    // decoded smaller (a new window size paints it again). And
    // only what can show is kept: every mode shows at most the top-left
    // window-sized part of the picture as drawn (tiles start at the
    // top-left corner; the other modes draw it whole inside the window).
    pictureSize_ = loader_.probe(*bytes, format);
    PicturePart picture;
    loader_.load(*bytes, format, picture,
                 backgroundDrawnSize(size.width, size.height, look_.BackPictureMode, pictureSize_),
                 ShownPart{Rect::fromSize(size)}, PictureUse::Picture, cancel);
    picture_ = std::move(picture.pixels);
  }
  paint();
}

void ShowBackground::repaintForItem(Random& rng) {
  if (look_.RandomBackColors) {
    look_.BackColor1 = randomColorRef(rng);
    look_.BackColor2 = randomColorRef(rng);
  }
  if (look_.RandomBackStyle) look_.BackStyle = randomBackStyle(rng);
  paint();
}

}  // namespace lantern
