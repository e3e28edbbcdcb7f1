// The temporary files' names, the extensions refused as names, and the
// extraction handle that writes entries under them.
#include <gtest/gtest.h>

#include "PayloadFixture.h"
#include "payload/PayloadError.h"
#include "payload/PayloadFiles.h"
#include "payload/TempFiles.h"

namespace lantern::payload {
namespace {

using namespace testing;

// The name is a fixed base per kind, plus the stored extension unchanged, so ".MPEG" keeps its
// case. An empty item extension leaves a bare "SSIMG", while Preview and Data give fixed names
// from an empty extension. Extensions containing a slash, a space, a NUL, or only dots give no
// name. tempFilePath must agree, prefixing the folder exactly as given.
TEST(TempFileNames, EachKindHasItsNameAndStoredExtensionsAreChecked) {
  struct Row {
    TempFileKind kind;
    std::string_view ext;
    std::optional<std::string> name;
  };
  const Row rows[] = {
      {TempFileKind::Item, ".jpg", "SSIMG.jpg"},
      {TempFileKind::Item, ".MPEG", "SSIMG.MPEG"},
      {TempFileKind::Item, "", "SSIMG"},
      {TempFileKind::Preview, "", "SSIMG.BMP"},
      {TempFileKind::Mask, maskExtension(0), "SSMASK.bmp"},
      {TempFileKind::Mask, maskExtension(1), "SSMASK.png"},
      {TempFileKind::Mask, maskExtension(7), "SSMASK.gif"},
      {TempFileKind::BackPicture, ".png", "SSBG.png"},
      {TempFileKind::Melody, ".mid", "SSSND.mid"},
      {TempFileKind::Wallpaper, ".bmp", "SSWIMG.bmp"},
      {TempFileKind::Data, "", "SSDATA.DAT"},
      // Stored extensions that must never become a name.
      {TempFileKind::Item, ".a/b", std::nullopt},
      {TempFileKind::Item, "/../x", std::nullopt},
      {TempFileKind::Item, ".j pg", std::nullopt},
      {TempFileKind::BackPicture, "/x", std::nullopt},
      {TempFileKind::BackPicture, "..", std::nullopt},
      {TempFileKind::Melody, ".", std::nullopt},
      {TempFileKind::Wallpaper, "....", std::nullopt},
      {TempFileKind::Item, std::string_view("\0.x", 3), std::nullopt},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.ext));
    EXPECT_EQ(tempFileName(r.kind, r.ext), r.name);
    EXPECT_EQ(tempFilePath("/t/", r.kind, r.ext), r.name ? std::optional("/t/" + *r.name) : std::nullopt);
  }
}

class PayloadFilesTest : public PayloadTest {};

// Builds a payload with one entry of each kind, reads it back, and extracts each into the folder.
// The compressed item comes out as its original bytes. Extracting the item as Wallpaper keeps its
// ".jpg" but takes the SSWIMG base. Mask Kind 1 yields ".png", matching maskExtension(1).
TEST_F(PayloadFilesTest, EntriesGoToTheirNamesAndAreRemovedWithTheirFile) {
  SaverContent c;
  c.preview.bytes = bytesOf("BMpreview");
  PackedItem item;
  item.entry.Ext = ".jpg";
  item.data.bytes = bytesOf("item bytes");
  item.storage = Storage::Compressed;
  c.items = {item};
  PackedMask mask;
  mask.entry.Kind = 1;
  mask.data.bytes = bytesOf("mask");
  c.masks = {mask};
  PackedMelody melody;
  melody.entry.Ext = ".mid";
  melody.data.bytes = bytesOf("melody");
  c.melodies = {melody};
  c.header.BackPictureExt = ".png";
  c.backPicture.bytes = bytesOf("background");
  const Payload p = readPayload(build(c), ReadMode::Inspect);
  const fs::path folder = dir() / "tmp";
  fs::create_directories(folder);
  const PayloadFiles files(p, folder.string() + "/");
  ASSERT_TRUE(files.hasBackPicture());

  struct Row {
    TempFile file;
    const char* name;
    Bytes bytes;
  };
  Row rows[] = {{files.extract(p.items[0]), "SSIMG.jpg", bytesOf("item bytes")},
                {files.extract(p.items[0], TempFileKind::Wallpaper), "SSWIMG.jpg", bytesOf("item bytes")},
                {files.extract(p.masks[0]), "SSMASK.png", bytesOf("mask")},
                {files.extract(p.melodies[0]), "SSSND.mid", bytesOf("melody")},
                {files.extractBackPicture(), "SSBG.png", bytesOf("background")},
                {files.extractPreview(), "SSIMG.BMP", bytesOf("BMpreview")}};
  for (Row& r : rows) {
    SCOPED_TRACE(r.name);
    ASSERT_TRUE(r.file);
    EXPECT_EQ(r.file.path(), (folder / r.name).string());
    EXPECT_EQ(readBytes(r.file.path()), r.bytes);
  }
  // A released file stays; the others go with their objects.
  const std::string kept = rows[3].file.release();
  for (Row& r : rows) r.file = TempFile();
  EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(folder), {}), std::vector<fs::path>{kept});
}

// A refused extension throws PayloadError before anything is written, which the empty folder
// confirms.
TEST_F(PayloadFilesTest, RefusedExtensionsWriteNothingAndFailedExtractionsGiveNoFile) {
  SaverContent c;
  PackedItem item;
  item.entry.Ext = "/../x";
  item.data.bytes = bytesOf("item");
  c.items = {item};
  c.header.BackPictureExt = "..";
  c.backPicture.bytes = bytesOf("background");
  const Payload p = readPayload(build(c), ReadMode::Inspect);
  const fs::path folder = dir() / "tmp";
  fs::create_directories(folder);
  const PayloadFiles files(p, folder.string() + "/");
  EXPECT_THROW((void)files.extract(p.items[0]), PayloadError);
  EXPECT_THROW((void)files.extractBackPicture(), PayloadError);
  EXPECT_TRUE(fs::is_empty(folder));

  // An entry that lies outside the file: ExtractToFile fails, no file.
  ItemEntry outside = p.items[0];
  outside.Ext = ".jpg";
  // A start of 1 << 30 (1073741824) lies far past the built file, so extract returns an empty
  // handle instead of throwing, and no partial file is left behind.
  outside.Start = 1 << 30;
  EXPECT_FALSE(files.extract(outside));
  EXPECT_TRUE(fs::is_empty(folder));
}

}  // namespace
}  // namespace lantern::payload
