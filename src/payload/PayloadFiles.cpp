/*
 * Turns a read payload's entries into temporary files or byte sources in memory. The layout, the
 * sources and the names are captured at construction. Each extract finds its entry's place through
 * sourceOf and passes it to write, which builds the name in tempDir_ and calls ExtractToFile under
 * budget_. The open methods give the same source and budget to openEntryBytes instead.
 */
#include "payload/PayloadFiles.h"

#include "payload/Extract.h"
#include "payload/PayloadError.h"

namespace lantern::payload {

PayloadFiles::PayloadFiles(const Payload& p, std::string tempDir)
    : exePath_(p.exePath),
      tempDir_(std::move(tempDir)),
      layout_(p.layout),
      preview_(previewSource(p)),
      backPicture_(backgroundPictureSource(p)),
      backPictureExt_(p.header.BackPictureExt) {}

TempFile PayloadFiles::write(TempFileKind kind, std::string_view ext, const EntrySource& source,
                             const std::atomic<bool>* cancel) const {
  // A null path means the stored extension cannot form a file name, and that is thrown; a failed
  // extraction instead answers an empty TempFile.
  std::optional<std::string> path = tempFilePath(tempDir_, kind, ext);
  if (!path) throw PayloadError("the stored extension \"" + std::string(ext) + "\" is not a file extension");
  if (!ExtractToFile(exePath_, *path, source, budget_, cancel).ok) return {};
  // The TempFile is built only after a successful extraction, so it always names a file that was
  // written.
  return TempFile(std::move(*path));
}

TempFile PayloadFiles::extract(const ItemEntry& e, TempFileKind kind, const std::atomic<bool>* cancel) const {
  return write(kind, e.Ext, sourceOf(layout_, e), cancel);
}

TempFile PayloadFiles::extract(const MaskEntry& e, const std::atomic<bool>* cancel) const {
  return write(TempFileKind::Mask, maskExtension(e.Kind), sourceOf(layout_, e), cancel);
}

TempFile PayloadFiles::extract(const MelodyEntry& e) const {
  return write(TempFileKind::Melody, e.Ext, sourceOf(layout_, e));
}

TempFile PayloadFiles::extractBackPicture() const {
  return write(TempFileKind::BackPicture, backPictureExt_, backPicture_);
}

std::unique_ptr<ByteSource> PayloadFiles::open(const ItemEntry& e) const {
  return openEntryBytes(exePath_, sourceOf(layout_, e), budget_);
}

std::unique_ptr<ByteSource> PayloadFiles::open(const MaskEntry& e) const {
  return openEntryBytes(exePath_, sourceOf(layout_, e), budget_);
}

std::unique_ptr<ByteSource> PayloadFiles::openBackPicture() const {
  return openEntryBytes(exePath_, backPicture_, budget_);
}

TempFile PayloadFiles::extractPreview() const {
  // The preview is given an empty extension, so its name comes from tempFilePath for the Preview
  // kind alone.
  return write(TempFileKind::Preview, {}, preview_);
}

}  // namespace lantern::payload
