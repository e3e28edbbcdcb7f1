#pragma once
// The font of the panel and the About window: Tahoma when it is installed,
// else the desktop's sans-serif, at the given pixel height.
#include <QFont>

namespace lantern::app {

inline constexpr int kPanelFontPixels = 11;

[[nodiscard]] QFont panelFont(int pixelSize = kPanelFontPixels);

}  // namespace lantern::app
