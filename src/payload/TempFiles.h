#pragma once
// The saver's temporary files: every name inside the private folder
// (GetTempDir) is made here, and a file object that removes its file when it
// goes.
//
//   "SSIMG" + Ext      an item being shown        "SSIMG.BMP"  the preview bitmap
//   "SSMASK" + .bmp/.png/.gif  a mask, by Kind    "SSBG" + BackPictureExt  the background picture
//   "SSSND" + Ext      a melody                   "SSWIMG" + Ext  a picture made the wallpaper
//   "SSDATA.DAT"       nothing writes it; removed when the main window closes
//
// Extensions come from the payload, so they are checked before they become a
// name: letters, digits, '.', '_' and '-' only, and not dots alone ("." or
// ".."). A refused extension gives no name at all.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lantern::payload {

enum class TempFileKind { Item, Preview, Mask, BackPicture, Melody, Wallpaper, Data };

// True when `ext` may end a file name in the temporary folder.
[[nodiscard]] bool isPlainExtension(std::string_view ext);

// The mask file's extension by the mask's Kind: 0 ".bmp", 1 ".png", other ".gif".
[[nodiscard]] std::string_view maskExtension(std::uint8_t kind);

// The file's name (no folder); `ext` is used by the kinds that end in one.
// nullopt when the extension is refused.
[[nodiscard]] std::optional<std::string> tempFileName(TempFileKind kind, std::string_view ext = {});

// The same name inside `tempDir` (which ends with '/').
[[nodiscard]] std::optional<std::string> tempFilePath(const std::string& tempDir, TempFileKind kind,
                                                      std::string_view ext = {});

// A file in the temporary folder that is removed when the object goes,
// unless it was released. An empty object names no file.
class TempFile {
 public:
  TempFile() = default;
  explicit TempFile(std::string path) : path_(std::move(path)) {}
  ~TempFile() { remove(); }
  TempFile(TempFile&& other) noexcept : path_(other.release()) {}
  TempFile& operator=(TempFile&& other) noexcept;
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  [[nodiscard]] const std::string& path() const { return path_; }
  [[nodiscard]] explicit operator bool() const { return !path_.empty(); }
  // Keeps the file on disk (a player removes it later); answers its path.
  std::string release();
  // Removes the file now (no error when it is already gone).
  void remove();

 private:
  std::string path_;
};

// Removes the fixed-name file of `kind` (no extension) from the temporary
// folder; nothing happens when there is no folder or no file.
void removeTempFile(TempFileKind kind);

}  // namespace lantern::payload
