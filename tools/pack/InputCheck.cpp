#include "InputCheck.h"

#include <stdexcept>
#include <string>

#include "MediaMagic.h"
#include "media/MediaPlayer.h"
#include "platform/MpvPlayer.h"
#include "show/PictureLoader.h"

namespace lantern::pack {
namespace {

namespace fs = std::filesystem;

// Small enough that a JPEG decodes at an eighth of its size, which still
// reads every block of the file.
constexpr Size kCheckSize{16, 16};

[[noreturn]] void bad(const std::string& what, const fs::path& file, const std::string& fault) {
  throw std::runtime_error(what + " " + file.string() + ": " + fault);
}

// `ext` is the extension the engine will store the file under, which picks
// the decoder as it will in the show.
void checkPicture(const std::string& what, const fs::path& file, const std::string& ext) {
  const PictureFormat format = pictureFormatOf(ext);
  if (format == PictureFormat::Unknown) bad(what, file, "\"" + ext + "\" is not a picture type the engine reads");
  const PictureLoader loader(PictureLoader::kDefaultMaxPixels, DamagedData::Refuse);
  try {
    Bitmap32 decoded;
    (void)loader.load(file, format, decoded, kCheckSize);
  } catch (const PictureError& e) {
    bad(what, file, std::string("not a readable picture (") + e.what() + ")");
  }
}

// The media player opens the file as the show will; its video size, empty
// for sound alone.
Rect probed(const std::string& what, const fs::path& file) {
  try {
    return platform::MpvPlayer::probe(file.string());
  } catch (const media::MediaError& e) {
    bad(what, file, std::string("the media player cannot open it (") + e.what() + ")");
  }
}

void checkMovie(const std::string& what, const fs::path& file, ItemKind kind) {
  const MediaFormat f = mediaFormatOfFile(file);
  if (kind == ItemKind::Flash && f != MediaFormat::Swf) bad(what, file, "not a Flash movie (no SWF header)");
  if (kind != ItemKind::Video) return;
  if (!isVideoFormat(f)) bad(what, file, "not a video of a known format");
  if (probed(what, file).isEmpty()) bad(what, file, "no picture in it (sound only)");
}

// MIDI files go to the synthesizer, which takes any file with a MIDI
// header; everything else must open in the media player.
void checkMelody(const std::string& what, const fs::path& file) {
  const MediaFormat f = mediaFormatOfFile(file);
  if (!isSoundFormat(f)) bad(what, file, "not music of a known format (MIDI, WAV, MP3, Ogg Vorbis or Opus, FLAC, M4A, WMA)");
  if (f != MediaFormat::Midi) (void)probed(what, file);
}

std::string maskExtension(std::uint8_t kind) { return kind == 0 ? ".bmp" : kind == 1 ? ".png" : ".gif"; }

}  // namespace

void checkInputs(const payload::SaverContent& c, const std::function<void()>& done) {
  const auto tick = [&] {
    if (done) done();
  };
  for (std::size_t i = 0; i < c.items.size(); ++i) {
    const payload::PackedItem& item = c.items[i];
    if (item.data.file.empty()) continue;
    const std::string what = "item " + std::to_string(i);
    const ItemKind kind = itemKindOf(item.entry.Ext);
    if (kind == ItemKind::Picture) checkPicture(what, item.data.file, item.entry.Ext);
    else checkMovie(what, item.data.file, kind);
    tick();
  }
  for (std::size_t i = 0; i < c.masks.size(); ++i) {
    if (c.masks[i].data.file.empty()) continue;
    checkPicture("mask " + std::to_string(i), c.masks[i].data.file, maskExtension(c.masks[i].entry.Kind));
    tick();
  }
  if (!c.backPicture.file.empty()) {
    checkPicture("background", c.backPicture.file, c.header.BackPictureExt);
    tick();
  }
  for (std::size_t i = 0; i < c.melodies.size(); ++i) {
    const fs::path& file = c.melodies[i].data.file;
    if (file.empty()) continue;
    checkMelody("melody " + std::to_string(i), file);
    tick();
  }
}

}  // namespace lantern::pack
