#pragma once
// The caption of a picture item, drawn onto the composed picture.
#include <QString>
#include <cstdint>

#include "core/Bitmap32.h"

namespace lantern {

// Bits of the caption style.
enum CaptionStyleBits : int { kUnderline = 1, kBold = 2, kItalic = 4, kStrikeOut = 8 };

struct CaptionSpec {
  QString text;
  QString font;                 // empty: "Verdana"
  int size = 10;                // points
  std::uint32_t color = 0;      // 0x00BBGGRR
  std::uint32_t backColor = 0;  // 0x00BBGGRR
  int position = 0;             // 0 top left .. 5 bottom centre, else centre
  int margin = 0;
  int style = 0;                // CaptionStyleBits
  bool transparent = false;
  bool multiLine = false;
  bool shadow = false;
};

// Top-left corner of a text box of size `text` on a screen of size `screen`.
[[nodiscard]] Point captionOrigin(int position, int margin, Size screen, Size text);

struct CaptionLayout {
  Point origin;  // where the text starts
  Size text;     // measured size of the whole text
  int lineStep;  // height of one line
  Rect box;      // the background box (also drawn when transparent is off)
};

// Measures the caption and places it; needs a QGuiApplication for fonts.
[[nodiscard]] CaptionLayout layoutCaption(const CaptionSpec& caption, Size screen);

// Draws the caption onto the composite (nothing for an empty text) and
// returns its layout. Positions are relative to the screen, not the picture.
CaptionLayout DrawCaption(Bitmap32& composite, const CaptionSpec& caption, Size screen);

}  // namespace lantern
