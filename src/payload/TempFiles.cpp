/*
 * Builds temporary file names from a fixed prefix per kind and a checked extension; TempFile
 * deletes its path on destruction, move assignment or remove(), unless release() took it.
 */
#include "payload/TempFiles.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <system_error>
#include <utility>

#include "payload/TempDir.h"

namespace lantern::payload {

bool isPlainExtension(std::string_view ext) {
  // An empty extension passes because all_of holds on no characters, while ".." is dots only and
  // fails.
  const bool plainChars = std::all_of(ext.begin(), ext.end(), [](char ch) {
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '.' ||
           ch == '_' || ch == '-';
  });
  const bool dotsOnly = !ext.empty() && ext.find_first_not_of('.') == std::string_view::npos;
  return plainChars && !dotsOnly;
}

std::string_view maskExtension(std::uint8_t kind) {
  return kind == 0 ? ".bmp" : (kind == 1 ? ".png" : ".gif");
}

std::optional<std::string> tempFileName(TempFileKind kind, std::string_view ext) {
  std::string_view prefix;
  switch (kind) {
    // Preview and Data return before the check, ignoring ext; Mask with ".png" gives "SSMASK.png".
    case TempFileKind::Preview: return "SSIMG.BMP";
    case TempFileKind::Data: return "SSDATA.DAT";
    case TempFileKind::Item: prefix = "SSIMG"; break;
    case TempFileKind::Mask: prefix = "SSMASK"; break;
    case TempFileKind::BackPicture: prefix = "SSBG"; break;
    case TempFileKind::Melody: prefix = "SSSND"; break;
    case TempFileKind::Wallpaper: prefix = "SSWIMG"; break;
  }
  if (!isPlainExtension(ext)) return std::nullopt;
  return std::string(prefix) + std::string(ext);
}

std::optional<std::string> tempFilePath(const std::string& tempDir, TempFileKind kind, std::string_view ext) {
  std::optional<std::string> name = tempFileName(kind, ext);
  if (!name) return std::nullopt;
  return tempDir + *name;
}

TempFile& TempFile::operator=(TempFile&& other) noexcept {
  // Self-assignment would otherwise delete the file, then release() would leave path_ empty.
  if (this != &other) {
    remove();
    path_ = other.release();
  }
  return *this;
}

std::string TempFile::release() { return std::exchange(path_, std::string()); }

void TempFile::remove() {
  if (path_.empty()) return;
  std::error_code ec;
  // The error_code overload does not throw, so the destructor cannot; path_ is cleared even if
  // removal failed.
  std::filesystem::remove(path_, ec);
  path_.clear();
}

void removeTempFile(TempFileKind kind) {
  try {
    // The TempFile is destroyed at the block's end, which removes the file; with an empty ext
    // every kind gets a name, so the dereference holds a value.
    TempFile file(*tempFilePath(GetTempDir(), kind));
  } catch (const std::exception&) {
    // No private folder: nothing of ours to remove.
  }
}

}  // namespace lantern::payload
