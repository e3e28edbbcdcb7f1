#pragma once
// The entries of a read payload, written to their temporary files or read
// where they lie: the handle the show, the media and the preview read
// through. It knows where each entry lies and under which name it goes
// (TempFiles.h); callers name only the entry.
//
//   payload::TempFile f = files.extract(item);   // "SSIMG" + Ext
//   if (f) play(f.path());                       // removed when f goes
//
//   auto bytes = files.open(item);               // no file: pictures
//   if (bytes) decode(*bytes);
//
// An entry whose stored extension is refused as a file name throws
// PayloadError (nothing is written); an extraction that fails answers an
// empty TempFile (ExtractToFile has traced what it traces).
#include <cstdint>
#include <memory>
#include <string>

#include "payload/ByteSource.h"
#include "payload/EntrySource.h"
#include "payload/Extract.h"
#include "payload/PayloadReader.h"
#include "payload/TempFiles.h"

namespace lantern::payload {

class PayloadFiles {
 public:
  PayloadFiles() = default;
  // `tempDir` ends with '/'; empty for a payload read without a temporary folder.
  PayloadFiles(const Payload& payload, std::string tempDir);

  // An item goes to "SSIMG" + Ext; the wallpaper's copy (kind Wallpaper) to
  // "SSWIMG" + Ext. With `cancel` given, the extraction stops (and fails)
  // once it is set.
  [[nodiscard]] TempFile extract(const ItemEntry& item, TempFileKind kind = TempFileKind::Item,
                                 const std::atomic<bool>* cancel = nullptr) const;
  [[nodiscard]] TempFile extract(const MaskEntry& mask,  // "SSMASK" + .bmp/.png/.gif
                                 const std::atomic<bool>* cancel = nullptr) const;
  [[nodiscard]] TempFile extract(const MelodyEntry& melody) const;  // "SSSND" + Ext

  // The same entries read where they lie (ByteSource.h): traced like an
  // extraction, null where an extraction would fail; a compressed entry
  // inflates in memory under the budget's cap.
  [[nodiscard]] std::unique_ptr<ByteSource> open(const ItemEntry& item) const;
  [[nodiscard]] std::unique_ptr<ByteSource> open(const MaskEntry& mask) const;

  // The background picture: "SSBG" + BackPictureExt, always inflated.
  [[nodiscard]] bool hasBackPicture() const { return backPicture_.storedSize != 0; }
  [[nodiscard]] TempFile extractBackPicture() const;
  [[nodiscard]] std::unique_ptr<ByteSource> openBackPicture() const;
  [[nodiscard]] const std::string& backPictureExt() const { return backPictureExt_; }
  // The preview bitmap: "SSIMG.BMP", stored plain.
  [[nodiscard]] TempFile extractPreview() const;

  // The folder the files go to (ends with '/').
  [[nodiscard]] const std::string& tempDir() const { return tempDir_; }

  // How much disk one extraction may take (Extract.h); an entry that needs
  // more is not extracted.
  void setBudget(const ExtractBudget& budget) { budget_ = budget; }
  [[nodiscard]] const ExtractBudget& budget() const { return budget_; }

 private:
  [[nodiscard]] TempFile write(TempFileKind kind, std::string_view ext, const EntrySource& source,
                               const std::atomic<bool>* cancel = nullptr) const;

  std::string exePath_;
  std::string tempDir_;
  PayloadLayout layout_;
  EntrySource preview_;
  EntrySource backPicture_;
  std::string backPictureExt_;
  ExtractBudget budget_;
};

}  // namespace lantern::payload
