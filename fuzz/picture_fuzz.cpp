// The picture loader with each of its decoders. The first byte chooses the
// decoder (JPEG, PNG, BMP, TIFF, GIF, ICO), the second how the picture is
// loaded (full size or shrunk on the way, as a picture or as a mask,
// tolerating or refusing damaged data, whole or only a part of it that
// can show, mirrored, grey or as it is); the rest is the file. A damaged
// picture must end in a PictureError.
#include <cstdint>
#include <cstdlib>

#include "FuzzFile.h"
#include "show/Filter.h"
#include "show/PictureLoader.h"

using namespace lantern;

namespace {

constexpr PictureFormat kFormats[] = {PictureFormat::Jpeg, PictureFormat::Png, PictureFormat::Bmp,
                                      PictureFormat::Tiff, PictureFormat::Gif, PictureFormat::Ico};
constexpr Size kDrawnSizes[] = {{}, {64, 48}, {7, 300}, {1, 1}};
// Small enough that a run stays in a few hundred megabytes.
constexpr std::int64_t kMaxPixels = 16'000'000;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ::unsetenv("LANTERNSLIDE_TRACE");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const PictureFormat format = kFormats[data[0] % std::size(kFormats)];
  const std::uint8_t how = data[1];
  const Size drawn = kDrawnSizes[how % std::size(kDrawnSizes)];
  const PictureUse use = how & 4 ? PictureUse::Mask : PictureUse::Picture;
  const DamagedData damaged = how & 8 ? DamagedData::Refuse : DamagedData::Tolerate;
  const std::string file = fuzz::writeInput("picture", data + 2, size - 2);

  const PictureLoader loader(kMaxPixels, damaged);
  try {
    (void)loader.probe(file, format);
  } catch (const PictureError&) {
  }
  try {
    if (how & 16) {
      payload::FileBytes bytes(file);
      PicturePart out;
      (void)loader.load(bytes, format, out, drawn, ShownPart{{3, 2, 40, 30}, pictureFilterOf((how >> 5) & 3)}, use);
    } else {
      Bitmap32 out;
      (void)loader.load(file, format, out, drawn, use);
    }
  } catch (const PictureError&) {
  }
  return 0;
}
