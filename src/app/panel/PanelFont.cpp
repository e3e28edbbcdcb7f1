/*
 * Builds the panel font: Tahoma when installed, else the system's general font, at the given pixel
 * size.
 */
#include "app/panel/PanelFont.h"

#include <QFontDatabase>

namespace lantern::app {

QFont panelFont(int pixelSize) {
  QFont font = QFontDatabase::hasFamily(QStringLiteral("Tahoma"))
                   ? QFont(QStringLiteral("Tahoma"))
                   : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  font.setPixelSize(pixelSize);
  return font;
}

}  // namespace lantern::app
