#pragma once
// A small saver with one entry of every kind, made of real files: picture
// items (PNG compressed, JPEG plain, GIF), a Flash movie, a video, a mask,
// a background picture, two melodies and the preview bitmap. The tests that
// damage savers start from it. Needs ls_payload, ls_swfgen and Qt6::Gui.
#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QPainter>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "SwfWriter.h"
#include "payload/SaverWriter.h"

namespace lantern::testing {

using SampleBytes = std::vector<std::uint8_t>;

inline SampleBytes encodedPicture(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return {bytes.begin(), bytes.end()};
}

// w x h in one colour (0xRRGGBB) with a darker square in the top left quarter.
inline QImage samplePicture(int w, int h, std::uint32_t rgb) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(QColor(QRgb(rgb)));
  QPainter(&image).fillRect(0, 0, w / 4, h / 4, QColor(QRgb(rgb)).darker());
  return image;
}

inline SampleBytes sampleBytesOf(std::string_view s) { return {s.begin(), s.end()}; }

// 8 x 6 (Qt writes no GIF).
inline const SampleBytes kSampleGif = {
    0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x08, 0x00, 0x06, 0x00, 0xf0, 0x00, 0x00, 0xff, 0x00, 0x00, 0x00, 0x00,
    0xff, 0x21, 0xf9, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x2c, 0x00, 0x00, 0x00, 0x00, 0x08, 0x00, 0x06, 0x00,
    0x00, 0x02, 0x0b, 0x84, 0x11, 0x19, 0x87, 0xca, 0xba, 0x0e, 0x7c, 0x4e, 0xaa, 0x02, 0x00, 0x3b};

// A RIFF file of the AVI form, as far as its magic goes.
inline SampleBytes sampleAvi() {
  SampleBytes avi = sampleBytesOf(std::string_view("RIFF\x10\0\0\0AVI LIST", 16));
  avi.resize(600, 0);
  return avi;
}

inline SampleBytes sampleMidi() {
  return sampleBytesOf(std::string_view("MThd\0\0\0\6\0\0\0\1\0\x60MTrk\0\0\0\4\0\xff\x2f\0", 26));
}

inline payload::SaverContent sampleSaverContent() {
  using payload::Storage;
  payload::SaverContent c;
  c.header.Seconds = 5;
  c.header.BackStyle = 2;
  c.header.BackPictureMode = 1;
  c.header.BackPictureExt = ".png";
  c.extra[payload::ExtraString::Title] = "Sample";
  c.preview.bytes = encodedPicture(samplePicture(152, 112, 0x3060A0), "BMP");
  const auto item = [&](const char* ext, SampleBytes bytes, Storage storage, int mask = -1) {
    payload::PackedItem i;
    i.entry.Ext = ext;
    i.entry.MaskIndex = mask;
    i.data.bytes = std::move(bytes);
    i.storage = storage;
    c.items.push_back(std::move(i));
  };
  item(".png", encodedPicture(samplePicture(64, 48, 0xC03020), "PNG"), Storage::Compressed, 0);
  item(".jpg", encodedPicture(samplePicture(64, 48, 0x20C040), "JPEG"), Storage::Plain);
  item(".gif", kSampleGif, Storage::Compressed);
  swfgen::SwfMovie movie;
  movie.frames = 4;
  movie.compression = swfgen::SwfCompression::Zlib;
  item(".swf", swfgen::writeSwf(movie), Storage::Plain);
  item(".avi", sampleAvi(), Storage::Compressed);
  payload::PackedMask mask;
  mask.entry.Kind = 1;
  mask.data.bytes = encodedPicture(samplePicture(32, 32, 0xFFFFFF).convertToFormat(QImage::Format_Grayscale8), "PNG");
  c.masks.push_back(mask);
  c.backPicture.bytes = encodedPicture(samplePicture(40, 30, 0x808020), "PNG");
  for (const Storage s : {Storage::Plain, Storage::Compressed}) {
    payload::PackedMelody m;
    m.entry.Ext = ".mid";
    m.data.bytes = sampleMidi();
    m.storage = s;
    c.melodies.push_back(m);
  }
  return c;
}

}  // namespace lantern::testing
