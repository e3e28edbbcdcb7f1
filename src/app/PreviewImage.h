#pragma once
// LoadPreviewImage: the picture the preview window shows. The payload reader
// reads the saver's header and mark (silently), the preview section is
// extracted to "SSIMG.BMP" in the temporary folder, loaded, and the file is
// deleted. A file without the mark, without a preview section, or with one
// that does not load gives a null image (the window stays black).
#include <string>

#include <QImage>

namespace lantern::app {

// Pictures larger than this many pixels are refused like damaged ones.
inline constexpr qint64 kMaxPreviewPixels = qint64(1) << 26;

[[nodiscard]] QImage LoadPreviewImage(const std::string& exePath);

}  // namespace lantern::app
