/*
 * Writes a picture as a BMP at a target path, replacing any file there only once the whole new
 * file is written. A file with a .bmp extension, in any case, is copied byte for byte; any other
 * is loaded at full size through the PictureLoader and encoded as an opaque BMP. Its own failures
 * throw WallpaperError naming the path.
 */
#include "show/WallpaperFile.h"

#include <algorithm>
#include <cctype>
#include <system_error>

#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QSaveFile>

namespace lantern {
namespace {

bool isBmpFile(const std::filesystem::path& file) {
  std::string ext = file.extension().string();
  // Only the extension decides: ".BMP" matches, and a BMP under another extension is converted
  // rather than copied.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return ext == ".bmp";
}

QString qPath(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }

void copyBytes(const std::filesystem::path& from, QSaveFile& to) {
  QFile in(qPath(from));
  if (!in.open(QIODevice::ReadOnly)) throw WallpaperError("cannot read " + from.string());
  char block[64 * 1024];
  for (;;) {
    // read returns -1 on error and 0 at the end; a short write throws.
    const qint64 n = in.read(block, sizeof block);
    if (n < 0) throw WallpaperError("cannot read " + from.string());
    if (n == 0) break;
    if (to.write(block, n) != n) throw WallpaperError("cannot write " + to.fileName().toStdString());
  }
}

void convertToBmp(const std::filesystem::path& from, QSaveFile& to, const PictureLoader& loader) {
  Bitmap32 picture;
  loader.load(from, picture);  // full size: no drawn size given
  // The QImage uses picture's buffer, with lines of pitch × 4 bytes, and picture outlives both
  // images.
  const QImage premultiplied(reinterpret_cast<const uchar*>(picture.bits()), picture.width(), picture.height(),
                             qsizetype(picture.pitch()) * 4, QImage::Format_ARGB32_Premultiplied);
  // A wallpaper has no transparency: transparent parts become black.
  const QImage opaque = premultiplied.convertToFormat(QImage::Format_RGB32);
  QImageWriter writer(&to, "bmp");
  if (!writer.write(opaque))
    throw WallpaperError("cannot write " + to.fileName().toStdString() + ": " + writer.errorString().toStdString());
}

}  // namespace

std::filesystem::path wallpaperFileIn(const std::filesystem::path& windowsDir) {
  return windowsDir / kWallpaperFileName;
}

void writeWallpaperFile(const std::filesystem::path& picture, const std::filesystem::path& target,
                        const PictureLoader& loader) {
  std::error_code ec;
  // An existing directory is no error.
  std::filesystem::create_directories(target.parent_path(), ec);
  if (ec) throw WallpaperError("cannot create " + target.parent_path().string() + ": " + ec.message());
  // QSaveFile writes a new file beside the target and renames it over the
  // target on commit; without a commit the new file is removed.
  QSaveFile out(qPath(target));
  if (!out.open(QIODevice::WriteOnly))
    throw WallpaperError("cannot write " + target.string() + ": " + out.errorString().toStdString());
  // An exception from either path skips the commit, so the old target stays as it was.
  if (isBmpFile(picture))
    copyBytes(picture, out);
  else
    convertToBmp(picture, out, loader);
  if (!out.commit()) throw WallpaperError("cannot replace " + target.string() + ": " + out.errorString().toStdString());
}

}  // namespace lantern
