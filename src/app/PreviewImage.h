#pragma once
// LoadPreviewImage: the picture the preview window shows. Reads the saver's
// header and mark on its own, extracts the preview section to "SSIMG.BMP" in
// the temporary folder, loads it and deletes the file. A file without the
// mark, without a preview section, or with one that does not load gives a
// null image (the window stays black).
#include <string>

#include <QImage>

namespace lantern::app {

// Pictures larger than this many pixels are refused like damaged ones.
inline constexpr qint64 kMaxPreviewPixels = qint64(1) << 26;

[[nodiscard]] QImage LoadPreviewImage(const std::string& exePath);

}  // namespace lantern::app
