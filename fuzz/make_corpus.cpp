// Writes the seed corpus of the fuzz targets into FOLDER/<target>/:
//   fuzz_corpus_maker FOLDER
// Savers are written by the payload writer that lanternslide-pack uses (on
// a small stand-in engine, so each stays a few kilobytes), pictures by Qt's
// writers (and one GIF of the loader's tests, as Qt writes none), movies by
// the SWF writer of lanternslide-swfgen, settings files by the settings
// store itself. Files already in the folders (kept crash cases) stay.
#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "SwfWriter.h"
#include "payload/SaverWriter.h"
#include "settings/JsonSettingsStore.h"
#include "settings/SettingsKey.h"

namespace fs = std::filesystem;
using namespace lantern;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Index of each decoder in picture_fuzz.cpp's table.
enum Decoder : std::uint8_t { kJpegDecoder, kPngDecoder, kBmpDecoder, kTiffDecoder, kGifDecoder, kIcoDecoder };

// Truncates, so a rerun replaces a seed of the same name; files of other names in the folder are
// left alone.
void writeFile(const fs::path& p, const Bytes& b) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

// Paints in ARGB32 and converts only at the end, so the translucent red top-left quarter is
// blended into the blue and every format gets the same picture at its own depth. The green quarter
// spans w - w / 2, so odd sizes are covered: at 9 x 7 the red is 4 x 3 from the corner and the
// green 5 x 4 from (4, 3).
QImage sample(int w, int h, QImage::Format format = QImage::Format_RGB32) {
  QImage image(w, h, QImage::Format_ARGB32);
  image.fill(QColor(30, 90, 200));
  QPainter p(&image);
  p.fillRect(0, 0, w / 2, h / 2, QColor(220, 40, 40, 160));
  p.fillRect(w / 2, h / 2, w - w / 2, h - h / 2, QColor(40, 200, 60));
  p.end();
  return image.convertToFormat(format);
}

// Encodes in memory through Qt's writer for that format; quality -1 leaves the writer's default,
// and the progressive flag is a hint that only some writers use. A failed write throws, and main
// turns that into exit status 1.
Bytes encode(const QImage& image, const char* format, int quality = -1, bool progressive = false) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  writer.setQuality(quality);
  writer.setProgressiveScanWrite(progressive);
  if (!writer.write(image)) throw std::runtime_error(std::string("cannot write ") + format);
  return Bytes(bytes.begin(), bytes.end());
}

// 8 x 6, left half red, right half blue.
const Bytes kGif = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x08, 0x00, 0x06, 0x00, 0xf0, 0x00, 0x00, 0xff,
                    0x00, 0x00, 0x00, 0x00, 0xff, 0x21, 0xf9, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x2c,
                    0x00, 0x00, 0x00, 0x00, 0x08, 0x00, 0x06, 0x00, 0x00, 0x02, 0x0b, 0x84, 0x11, 0x19,
                    0x87, 0xca, 0xba, 0x0e, 0x7c, 0x4e, 0xaa, 0x02, 0x00, 0x3b};

// Copies the bytes of s; literals that hold NUL must arrive with their length, as the MIDI and AVI
// bytes below do, or they would end at the first NUL.
Bytes bytesOf(std::string_view s) { return Bytes(s.begin(), s.end()); }

// An icon whose directory holds one 16 x 16 entry of these bytes.
Bytes iconOf(const Bytes& entry) {
  // The entry's size and then its offset follow the fixed 14 bytes, each little-endian; 14 + 8 =
  // 22, so the offset points at the entry appended next.
  const auto n = std::uint32_t(entry.size());
  Bytes b = {0, 0, 1, 0, 1, 0, 16, 16, 0, 0, 1, 0, 32, 0};
  for (const std::uint32_t v : {n, std::uint32_t(22)})
    for (int i = 0; i < 4; ++i) b.push_back(std::uint8_t(v >> (8 * i)));
  b.insert(b.end(), entry.begin(), entry.end());
  return b;
}

// A bitmap whose pixels are a PNG (compression 5) or JPEG (4) file.
Bytes bitmapHolding(const Bytes& file, std::uint32_t compression, std::uint32_t w, std::uint32_t h) {
  // 54 bytes: the 14-byte file header and the 40-byte info header, with the total size, pixel
  // offset 54, width, height, one plane and the compression code set. The embedded file follows at
  // offset 54, and its length goes in the image size field.
  Bytes b(54, 0);
  auto put = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
  };
  b[0] = 'B';
  b[1] = 'M';
  put(2, std::uint32_t(54 + file.size()));
  put(10, 54);
  put(14, 40);
  put(18, w);
  put(22, h);
  b[26] = 1;
  put(30, compression);
  put(34, std::uint32_t(file.size()));
  b.insert(b.end(), file.begin(), file.end());
  return b;
}

void pictures(const fs::path& dir) {
  // Each seed starts with two bytes, the decoder index from the enum above and a byte of flags
  // combined with |, then the encoded file.
  const auto put = [&](const char* name, std::uint8_t format, std::uint8_t how, const Bytes& file) {
    Bytes b{format, how};
    b.insert(b.end(), file.begin(), file.end());
    writeFile(dir / name, b);
  };
  put("jpeg-baseline", kJpegDecoder, 0, encode(sample(24, 16), "jpeg", 60));
  put("jpeg-progressive-shrunk", kJpegDecoder, 1, encode(sample(40, 24), "jpeg", 50, true));
  put("jpeg-grey", kJpegDecoder, 2, encode(sample(16, 16, QImage::Format_Grayscale8), "jpeg", 50));
  put("png-rgb", kPngDecoder, 0, encode(sample(16, 12), "png"));
  // Only a part that can show, mirrored or not.
  put("png-rgb-part", kPngDecoder, 16, encode(sample(16, 12), "png"));
  put("jpeg-baseline-part-mirrored", kJpegDecoder, 16 | 32, encode(sample(24, 16), "jpeg", 60));
  // Shrunk less than twice into a part that can show: stretched on the way,
  // filtered grey (64) or mirrored (32) first.
  put("png-part-stretched-grey", kPngDecoder, 64 | 16 | 1, encode(sample(100, 80), "png"));
  put("jpeg-progressive-part-stretched-mirrored", kJpegDecoder, 32 | 16 | 1, encode(sample(100, 80), "jpeg", 50, true));
  put("png-palette-mask", kPngDecoder, 4 | 1, encode(sample(16, 12, QImage::Format_Indexed8), "png"));
  put("png-alpha-refuse", kPngDecoder, 8, encode(sample(12, 12, QImage::Format_ARGB32), "png"));
  put("bmp-24", kBmpDecoder, 0, encode(sample(9, 7, QImage::Format_RGB888), "bmp"));
  put("bmp-32-mask", kBmpDecoder, 4, encode(sample(8, 8, QImage::Format_ARGB32), "bmp"));
  put("bmp-8-shrunk", kBmpDecoder, 2, encode(sample(30, 10, QImage::Format_Indexed8), "bmp"));
  put("bmp-holding-png", kBmpDecoder, 0, bitmapHolding(encode(sample(16, 12), "png"), 5, 16, 12));
  put("bmp-holding-jpeg-shrunk", kBmpDecoder, 1, bitmapHolding(encode(sample(24, 16), "jpeg", 60), 4, 24, 16));
  put("tiff", kTiffDecoder, 0, encode(sample(12, 10), "tiff"));
  put("tiff-shrunk", kTiffDecoder, 1, encode(sample(36, 24), "tiff"));
  put("gif", kGifDecoder, 0, kGif);
  put("ico", kIcoDecoder, 0, encode(sample(16, 16, QImage::Format_ARGB32), "ico"));
  put("ico-png", kIcoDecoder, 0, iconOf(encode(sample(20, 12, QImage::Format_ARGB32), "png")));
  // A bitmap entry claiming 65535 x 32767 behind its 16 x 16 directory.
  Bytes lying = encode(sample(16, 16, QImage::Format_Indexed8), "bmp");
  lying.erase(lying.begin(), lying.begin() + 14);
  // Bytes 4-5 and 8-9 are now the low halves of the width and height fields, and both are set to
  // 0xFF.
  for (const int at : {4, 5, 8, 9}) lying[std::size_t(at)] = 0xFF;
  put("ico-bitmap-lying", kIcoDecoder, 0, iconOf(lying));
}

// A four-frame movie whose other fields keep the SwfMovie defaults, so the three files differ only
// in compression.
Bytes swf(swfgen::SwfCompression c) {
  swfgen::SwfMovie m;
  m.frames = 4;
  m.compression = c;
  return swfgen::writeSwf(m);
}

void movies(const fs::path& dir) {
  writeFile(dir / "plain.swf", swf(swfgen::SwfCompression::None));
  writeFile(dir / "zlib.swf", swf(swfgen::SwfCompression::Zlib));
  writeFile(dir / "lzma.swf", swf(swfgen::SwfCompression::Lzma));
}

// MaskIndex is -1 unless given; the PNG item of the full saver passes 0, the index of the only
// mask that saver adds.
payload::PackedItem item(const char* ext, Bytes bytes, payload::Storage storage, int mask = -1) {
  payload::PackedItem i;
  i.entry.Ext = ext;
  i.entry.Caption = std::string("caption ") + ext;
  i.entry.MaskIndex = mask;
  i.data.bytes = std::move(bytes);
  i.storage = storage;
  return i;
}

payload::PackedMelody melody(const char* ext, Bytes bytes, payload::Storage storage) {
  payload::PackedMelody m;
  m.entry.Ext = ext;
  m.data.bytes = std::move(bytes);
  m.storage = storage;
  return m;
}

void savers(const std::vector<fs::path>& dirs, const fs::path& scratch) {
  using payload::Storage;
  // Every saver starts with the same engine bytes; the contents below differ only in their parts.
  const payload::EntryData engine{{}, bytesOf("#!engine\n")};
  const Bytes midi = bytesOf(std::string("MThd\0\0\0\6\0\0\0\1\0\x60MTrk\0\0\0\4\0\xff\x2f\0", 26));
  std::vector<std::pair<std::string, payload::SaverContent>> all;

  // Only a title is set; every other part keeps the default content.
  payload::SaverContent empty;
  empty.extra[payload::ExtraString::Title] = "Empty";
  all.push_back({"saver-empty", empty});

  payload::SaverContent full;
  full.header.Seconds = 4;
  full.header.DisplayOrder = 2;
  full.header.BackStyle = 3;
  full.header.BackPictureExt = ".bmp";
  full.header.PlayOneRandom = true;
  full.extra[payload::ExtraString::Title] = "Seeds";
  full.extra[payload::ExtraString::Website] = "https://example.org/";
  // Built with an explicit length, so all three bytes are kept as written.
  full.extra[payload::ExtraString::Effect] = std::string("\x01\x10\x74", 3);
  full.preview.bytes = encode(sample(8, 6), "bmp");
  full.banner.bytes = bytesOf("banner");
  full.items.push_back(item(".png", encode(sample(16, 12), "png"), Storage::Compressed, 0));
  full.items.push_back(item(".jpg", encode(sample(16, 12), "jpeg", 40), Storage::Plain));
  full.items.push_back(item(".gif", kGif, Storage::Compressed));
  payload::PackedMask mask;
  mask.entry.Kind = 1;
  mask.data.bytes = encode(sample(8, 8, QImage::Format_Grayscale8), "png");
  full.masks.push_back(mask);
  full.backPicture.bytes = encode(sample(10, 8, QImage::Format_RGB888), "bmp");
  // The same MIDI bytes stored both ways, so the reader meets a melody in each storage.
  full.melodies.push_back(melody(".mid", midi, Storage::Plain));
  full.melodies.push_back(melody(".mid", midi, Storage::Compressed));
  all.push_back({"saver-pictures", full});

  payload::SaverContent media;
  media.extra[payload::ExtraString::Title] = "Movies";
  media.header.BackPictureExt = ".gif";
  media.backPicture.bytes = kGif;
  media.items.push_back(item(".swf", swf(swfgen::SwfCompression::Zlib), Storage::Plain));
  // Sixteen bytes of RIFF header only, passed with their length so the NULs stay.
  media.items.push_back(item(".avi", bytesOf(std::string_view("RIFF\x10\0\0\0AVI LIST", 16)), Storage::Compressed));
  media.items.push_back(item(".tif", encode(sample(8, 8), "tiff"), Storage::Compressed));
  media.flashControl.bytes = bytesOf("MZ control");
  all.push_back({"saver-movies", media});

  // Each saver is written once in the scratch folder and then copied into both the payload and
  // inspect folders, so those two targets start from identical files.
  for (const auto& [name, content] : all) {
    const fs::path out = scratch / name;
    (void)payload::writeSaver(engine, content, out);
    for (const fs::path& dir : dirs) {
      fs::copy_file(out, dir / name, fs::copy_options::overwrite_existing);
      // Each copy gets owner read and write plus read for group and others, whatever mode the
      // scratch file had.
      fs::permissions(dir / name, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                      fs::perms::others_read);
    }
  }
}

void settingsFiles(const fs::path& dir, const fs::path& scratch) {
  // Each file gets its own store in a scratch subfolder, so keys written for one seed never end up
  // in another; the store's file is then copied under the seed's name.
  const auto write = [&](const char* name, const settings::NamedValues& values, const char* otherKey) {
    const fs::path folder = scratch / name;
    settings::JsonSettingsStore store(folder);
    (void)store.writeKey(settings::settingsKeyFor("Fuzz"), values);
    // A second key under another name, so that file holds two keys.
    if (otherKey) (void)store.writeKey(settings::settingsKeyFor(otherKey), {{"Seconds", std::int32_t(2)}});
    fs::copy_file(store.filePath(), dir / name, fs::copy_options::overwrite_existing);
  };
  write("settings-some", {{"Seconds", std::int32_t(9)}, {"Effect", std::string("\x01\x02\xff", 3)}}, nullptr);
  // A negative Seconds and an empty Effect string give the reader edge values.
  write("settings-two-keys",
        {{"Seconds", std::int32_t(-3)}, {"DisplayOrder", std::int32_t(1)}, {"Stretch", std::int32_t(4)},
         {"Mute", std::int32_t(1)}, {"EffectSpeed", std::int32_t(11)}, {"Effect", std::string()}},
        "Other");
  // A value of another type, as a hand-edited file may hold.
  writeFile(dir / "settings-wrong-type",
            bytesOf("{\"\\\\Software\\\\Tarnwickel\\\\Fuzz\": {\"Seconds\": true, \"Effect\": [1, 2]}}\n"));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  QGuiApplication app(argc, argv);  // Qt's image writers
  const fs::path root = argv[1];
  // Creating folders that already exist is not an error, and files there that this program does
  // not name are left in place.
  for (const char* t : {"payload", "inspect", "picture", "swf", "settings"}) fs::create_directories(root / t);
  // Named by process id, so two runs at the same time use separate scratch folders.
  const fs::path scratch = fs::temp_directory_path() / ("ls-corpus-" + std::to_string(::getpid()));
  fs::create_directories(scratch);
  // A failed encode or a filesystem error ends with status 1 after the scratch folder is removed;
  // seeds already written stay.
  try {
    pictures(root / "picture");
    movies(root / "swf");
    savers({root / "payload", root / "inspect"}, scratch);
    settingsFiles(root / "settings", scratch);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
    fs::remove_all(scratch);
    return 1;
  }
  fs::remove_all(scratch);
  return 0;
}
