// Writes a small saver for the real-window tests: the given engine followed by
// a payload with a 152 x 112 preview bitmap in four coloured quarters (top
// left FF0000, top right 00FF00, bottom left 0000FF, bottom right FFFF00),
// no items, and the background colour given as RRGGBB.
//
//   make_saver ENGINE OUT [--no-preview] [--back RRGGBB] [--title TEXT]
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QPainter>

#include "core/Color.h"
#include "payload/SaverWriter.h"

namespace {

std::vector<std::uint8_t> previewBitmap() {
  QImage image(152, 112, QImage::Format_ARGB32);
  QPainter p(&image);
  p.fillRect(0, 0, 76, 56, QColor(0xFF, 0, 0));
  p.fillRect(76, 0, 76, 56, QColor(0, 0xFF, 0));
  p.fillRect(0, 56, 76, 56, QColor(0, 0, 0xFF));
  p.fillRect(76, 56, 76, 56, QColor(0xFF, 0xFF, 0));
  p.end();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "BMP");
  return {bytes.begin(), bytes.end()};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: make_saver ENGINE OUT [--no-preview] [--back RRGGBB] [--title TEXT]\n");
    return 2;
  }
  using namespace lantern;
  payload::SaverContent content;
  content.header.Seconds = 5;
  content.header.BackStyle = 1;
  content.header.ExitMouseMove = 1;
  content.header.ExitMouseButton = 1;
  content.header.ExitKeyboard = 1;
  content.header.EffectSpeed = 5;
  bool preview = true;
  for (int i = 3; i < argc; ++i) {
    if (std::strcmp(argv[i], "--no-preview") == 0) {
      preview = false;
    } else if (std::strcmp(argv[i], "--back") == 0 && i + 1 < argc) {
      const Pixel rgb = Pixel(std::stoul(argv[++i], nullptr, 16));
      content.header.BackColor1 = content.header.BackColor2 = Color32::fromPixel(rgb).colorRef();
    } else if (std::strcmp(argv[i], "--title") == 0 && i + 1 < argc) {
      content.extra[payload::ExtraString::Title] = argv[++i];
    } else {
      std::fprintf(stderr, "make_saver: unknown option %s\n", argv[i]);
      return 2;
    }
  }
  if (preview) content.preview.bytes = previewBitmap();
  try {
    payload::writeSaver(argv[1], content, argv[2]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_saver: %s\n", e.what());
    return 1;
  }
  return 0;
}
