/*
 * Runs the --verify checks. Verifier reads the saver through PayloadReader's start-up stages and
 * paints the background between them. It then extracts each item, mask and melody, and the preview
 * when the header records one, and opens each the way the show does. An entry that fails to
 * extract or open adds a "skipped" finding. A failure while reading inserts a refusal first and
 * clears starts. verifySaver wraps one run so the temporary folder is removed on every path, and
 * verifyText renders the report.
 */
#include "Verify.h"

#include <QImageReader>
#include <QString>

#include <optional>

#include "MediaMagic.h"
#include "core/Random.h"
#include "media/SwfHeader.h"
#include "payload/PayloadError.h"
#include "payload/PayloadFiles.h"
#include "payload/PayloadReader.h"
#include "payload/TempDir.h"
#include "show/Placement.h"
#include "show/PictureLoader.h"
#include "show/ShowBackground.h"
#include "show/ShowSetup.h"

namespace lantern::pack {
namespace {

using payload::TempFile;

// One run's state: the report it fills, one picture loader and a Random seeded with 1 that every
// random choice made here draws from.
class Verifier {
 public:
  Verifier(const std::string& saver, Size screen) : saver_(saver), screen_(screen) {}

  VerifyReport run() {
    std::optional<payload::Payload> p = readAsTheEngine();
    // When the engine would refuse the saver, the report holds only the refusal and no entry is
    // checked.
    if (!p) return std::move(report_);
    const payload::PayloadFiles files(*p, p->tempDir);
    // Passed to each item so effectiveSizeMode can resolve an item whose SizeMode defers to the
    // header's Stretch.
    const int stretch = int(p->header.Stretch);
    for (std::size_t i = 0; i < p->items.size(); ++i) item("items/" + std::to_string(i), files, p->items[i], stretch);
    for (std::size_t i = 0; i < p->masks.size(); ++i) mask("masks/" + std::to_string(i), files, p->masks[i]);
    for (std::size_t i = 0; i < p->melodies.size(); ++i)
      melody("melodies/" + std::to_string(i), files, p->melodies[i]);
    if (p->header.PreviewSize > 0) preview(files);
    return std::move(report_);
  }

 private:
  void skipped(const std::string& entry, const std::string& why) { report_.findings.push_back({entry, why}); }

  // The start-up's payload stages with the background painted between them,
  // as the engine runs them; nullopt when the engine would refuse the saver.
  std::optional<payload::Payload> readAsTheEngine() {
    // Holds the step that was running when an exception arrives. It is "background" only while
    // painting, so that failure is filed under that entry and says the picture is at fault.
    std::string stage = "payload";
    try {
      payload::PayloadReader reader(saver_, payload::ReadMode::Saver);
      reader.readTrailer();
      reader.readExtraData();
      // The background is built and its colours drawn before readDirectories, so random_ is used
      // at the same point of the start-up sequence.
      ShowBackground background(loader_, backgroundLookOf(reader.payload().header));
      (void)background.chooseColours(random_);
      reader.readDirectories();
      reader.beginBackground();
      stage = "background";
      // The background counts as a checked entry only when the header stores a picture.
      if (reader.payload().header.BackPictureSize != 0) ++report_.entriesChecked;
      background.paintAtRead(payload::PayloadFiles(reader.payload(), reader.payload().tempDir), screen_);
      stage = "payload";
      reader.endBackground();
      reader.readMusic(false, random_);  // every melody is checked
      return reader.take();
    } catch (const payload::PayloadOpenError&) {
      throw;
    } catch (const payload::TempDirError&) {
      throw;
    } catch (const std::exception& e) {
      refuse(stage, std::string("the saver does not start: ") +
                        (stage == "background" ? "the background picture is unusable: " : "") + e.what());
    }
    return std::nullopt;
  }

  void refuse(const std::string& entry, const std::string& why) {
    report_.starts = false;
    // Goes to the front, so verifyText can take the first finding as the refusal when it counts
    // skips.
    report_.findings.insert(report_.findings.begin(), {entry, why});
  }

  // The entry's temporary file, or nothing (the finding said why).
  template <class Extract>
  TempFile extracted(const std::string& entry, Extract extract) {
    // Counted before extracting, so entriesChecked includes entries that end up skipped.
    ++report_.entriesChecked;
    try {
      TempFile file = extract();
      // An empty TempFile with no exception means the extractor declined the entry.
      if (!file) skipped(entry, "skipped: cannot be extracted (damaged or too large)");
      return file;
    } catch (const payload::PayloadError& e) {
      skipped(entry, std::string("skipped: ") + e.what());
      // The empty TempFile tells the caller to stop checking this entry.
      return {};
    }
  }

  void item(const std::string& entry, const payload::PayloadFiles& files, const payload::ItemEntry& e, int stretch) {
    const TempFile file = extracted(entry, [&] { return files.extract(e); });
    if (!file) return;
    switch (itemKindOf(e.Ext)) {
      case ItemKind::Picture:
        try {
          // Placed on the screen from its own size and decoded at the placed size.
          const Size own = loader_.probe(file.path());
          // A random-place size mode draws from random_ here, as the show would.
          const Rect rect = destinationRect(effectiveSizeMode(e.SizeMode, stretch), screen_, own, random_);
          Bitmap32 picture;
          // The decoded pixels are discarded; only whether decoding succeeds matters.
          loader_.load(file.path(), picture, rect.size(), PictureUse::Picture);
        } catch (const std::exception& x) {
          skipped(entry, std::string("skipped: not a readable picture (") + x.what() + ")");
        }
        return;
      case ItemKind::Flash:
        try {
          (void)media::ReadSwfFrameSize(file.path());
        } catch (const std::exception& x) {
          skipped(entry, std::string("skipped: not a Flash movie (") + x.what() + ")");
        }
        return;
      case ItemKind::Video:
        // Only the format sniffed from the file's bytes is checked, not whether it plays.
        if (!isVideoFormat(mediaFormatOfFile(file.path())))
          skipped(entry, "skipped: not a video of a format the player takes");
        return;
    }
  }

  void mask(const std::string& entry, const payload::PayloadFiles& files, const payload::MaskEntry& m) {
    const TempFile file = extracted(entry, [&] { return files.extract(m); });
    if (!file) return;
    try {
      Bitmap32 decoded;
      // Masks are decoded for the whole screen with the mask use.
      loader_.load(file.path(), decoded, screen_, PictureUse::Mask);
    } catch (const std::exception& x) {
      skipped(entry, std::string("skipped (its items are drawn without a mask): not a readable picture (") +
                         x.what() + ")");
    }
  }

  void melody(const std::string& entry, const payload::PayloadFiles& files, const payload::MelodyEntry& m) {
    const TempFile file = extracted(entry, [&] { return files.extract(m); });
    // A melody that failed to extract already has its finding from extracted; only an extracted
    // one is sniffed.
    if (file && !isSoundFormat(mediaFormatOfFile(file.path())))
      skipped(entry, "skipped: not music of a format the player takes");
  }

  void preview(const payload::PayloadFiles& files) {
    const TempFile file = extracted("preview", [&] { return files.extractPreview(); });
    if (!file) return;
    // Qt is forced to read the file as BMP, standing in for the host's preview window.
    QImageReader reader(QString::fromStdString(file.path()), "BMP");
    QImage image;
    if (!reader.read(&image))
      skipped("preview", "not shown (the host's preview stays empty): not a readable bitmap (" +
                             reader.errorString().toStdString() + ")");
  }

  std::string saver_;
  Size screen_;
  PictureLoader loader_;  // as the engine's: damaged data tolerated
  Random random_{1};
  VerifyReport report_;
};

}  // namespace

VerifyReport verifySaver(const std::string& saver, Size screen) {
  // The engine's own per-process folder, removed with what is left in it.
  struct Folder {
    // The destructor runs after run() returns or throws, so the folder goes on every path.
    ~Folder() { payload::removeTempDir(); }
  } folder;
  return Verifier(saver, screen).run();
}

std::string verifyText(const VerifyReport& r) {
  std::string out;
  for (const VerifyFinding& f : r.findings) out += f.entry + ": " + f.fault + "\n";
  // The refusal is one finding, so it is not counted as a skip. With starts false and a single
  // finding, skipped is 0.
  const std::size_t skipped = r.findings.size() - (r.starts ? 0 : 1);
  if (!r.starts) {
    out += "verdict: the saver does not start\n";
  } else {
    out += "verdict: the saver starts; " + std::to_string(r.entriesChecked) + " entries checked, " +
           (skipped == 0 ? std::string("none skipped") : std::to_string(skipped) + " skipped") + "\n";
  }
  return out;
}

}  // namespace lantern::pack
