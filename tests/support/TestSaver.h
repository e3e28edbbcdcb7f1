#pragma once
// Small savers for the program's tests: an "engine" file followed by a payload
// with a 152 x 112 preview bitmap in four coloured quarters and no items.
// Needs ls_payload and Qt6::Gui.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QPainter>

#include "core/Color.h"
#include "payload/SaverWriter.h"

namespace lantern::testing {

// The preview's quarters, 0xRRGGBB: top left, top right, bottom left, bottom right.
inline constexpr std::uint32_t kPreviewQuarters[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00};

inline std::vector<std::uint8_t> previewQuartersBitmap() {
  QImage image(152, 112, QImage::Format_ARGB32);
  QPainter p(&image);
  for (int q = 0; q < 4; ++q)
    p.fillRect((q % 2) * 76, (q / 2) * 56, 76, 56, QColor(QRgb(kPreviewQuarters[q])));
  p.end();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "BMP");
  return {bytes.begin(), bytes.end()};
}

struct TestSaverOptions {
  bool preview = true;
  std::uint32_t backColour = 0x000000;  // 0xRRGGBB
  std::string title;
  // ExitMouseMove, ExitMouseButton, ExitKeyboard, ExitESC.
  bool exits[4] = {true, true, true, false};
  std::string exitLink, f1Link;
};

inline payload::SaverContent testSaverContent(const TestSaverOptions& o) {
  payload::SaverContent content;
  content.header.Seconds = 5;
  content.header.BackStyle = 1;
  content.header.ExitMouseMove = o.exits[0];
  content.header.ExitMouseButton = o.exits[1];
  content.header.ExitKeyboard = o.exits[2];
  content.header.ExitESC = o.exits[3];
  content.extra[payload::ExtraString::Exitlink] = o.exitLink;
  content.extra[payload::ExtraString::F1link] = o.f1Link;
  content.header.EffectSpeed = 5;
  content.header.BackColor1 = content.header.BackColor2 = Color32::fromPixel(o.backColour).colorRef();
  content.extra[payload::ExtraString::Title] = o.title;
  if (o.preview) content.preview.bytes = previewQuartersBitmap();
  return content;
}

inline void writeTestSaver(const std::filesystem::path& engine, const std::filesystem::path& out,
                           const TestSaverOptions& o) {
  payload::writeSaver(engine, testSaverContent(o), out);
}

}  // namespace lantern::testing
