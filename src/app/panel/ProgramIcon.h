#pragma once
// The program's icon, drawn at each of the desktop's icon sizes: a framed
// picture of a hill under a sun, lit as if projected by a lantern.
#include <QIcon>
#include <QImage>

namespace lantern::app {

[[nodiscard]] QImage programIconImage(int size);
// 16, 22, 24, 32, 48, 64, 128 and 256 pixels.
[[nodiscard]] QIcon programIcon();

}  // namespace lantern::app
