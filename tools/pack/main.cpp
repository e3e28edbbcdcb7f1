// lanternslide-pack: builds a saver from the engine and the user's files,
// prints what a saver holds, or writes its entries out.
#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonArray>
#include <QJsonObject>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "AddressCheck.h"
#include "EngineFile.h"
#include "HostInstall.h"
#include "InputCheck.h"
#include "Inspect.h"
#include "PackJob.h"
#include "Verify.h"
#include "Version.h"
#include "payload/EntrySource.h"
#include "payload/Extract.h"
#include "payload/LeftoverFiles.h"
#include "payload/PayloadError.h"
#include "payload/PayloadReader.h"
#include "settings/SettingsInspect.h"
#include "show/PictureLoader.h"

namespace fs = std::filesystem;
using namespace lantern;

namespace {

// A printf format: every program-name slot is the positional %1$s, so one argument fills them all.
// A literal percent sign in this text would have to be written as %%.
constexpr const char* kUsage = R"USAGE(Usage:
  %1$s [FILE|FOLDER]... -o SAVER [build options]   build a saver
  %1$s --inspect SAVER [--json] [--raw] [--verify]   show what a saver holds
      (the options in any order: --inspect --verify SAVER too)
  %1$s --extract SAVER --to DIR [--entry E]...     write its entries out
      E: items/N, masks/N, melodies/N, preview, background (default: all)
  %1$s --install SAVER [--system]               register it with the hosts
  %1$s --uninstall SAVER [--system]             remove it from them
  %1$s --help | --version

Building. Files and folders given without an option are items, in the order
given; a folder adds the pictures in it, sorted by name (--recursive: and in
its subfolders). Options apply in the order given, later ones win:
  --engine PATH         the engine; by default the lanternslide program installed
                        or built beside this tool. A saver given here is packed
                        again: its engine part is used
  -o, --output SAVER    the saver to write (never one of the inputs); it is
                        written whole or not at all
  --manifest FILE       a JSON manifest: keys engine, output, header, strings,
                        preview, banner, flashControl, background, items,
                        masks, music (paths relative to the manifest)
  --item FILE           add an item: a picture (.jpg .jpeg .bmp .png .gif .tif
                        .tiff .ico), a Flash movie (.swf) or a video (.mp4
                        .m4v .mov .mkv .webm .avi .wmv .asf .mpg .mpeg)
  --item-set NAME=VALUE a field of the last item (below)
  --mask FILE           add a mask picture (.bmp .png .gif); --mask-set Kind=N
  --music FILE          add a melody (.mp3 .ogg .opus .flac .m4a .wav .wma, MIDI);
                        --music-set Ext=
  --background FILE     the background picture, drawn over the pattern
  --preview FILE        the 152 x 112 preview bitmap (default: made from the
                        first picture item)
  --banner FILE, --flash-control FILE   those sections, stored as given
  --set NAME=VALUE      a header field (below)
  --string NAME=TEXT    a text (below)
  --recursive           folders given as items include their subfolders
  --no-check            do not open the inputs to check them first (by default
                        every picture, mask and background is decoded as the
                        engine will, and music and videos must be of a known
                        format); quicker for many large photos

Header fields (--set, or "header" in a manifest):
  Seconds=N             display time of an item in seconds (1 or more)
  DisplayOrder=N        0 in order, 1 random, 2 mixed
  Stretch=N             size of the items: 0 fit the screen, 1 stretch to the
                        screen, 2 unchanged and centred, 3 unchanged at a random
                        place, 4 shrunk when too big, centred, 5 shrunk when too
                        big, at a random place
  EffectSpeed=N         transitions from 1 (smooth) to 10 (fast)
  BackStyle=N           background pattern from BackColor1 to BackColor2:
                        1 top to bottom, 2 left to right, 3 ellipses to the
                        centre, 4 rectangles to the centre, 5 edges to the
                        middle row, 6 edges to the middle column, 7 fans from
                        the centre, 8 corners to the diagonal
  BackColor1=C, BackColor2=C   the pattern's colours: #RRGGBB or a colour name
                        (blue, darkslategray, ...)
  BackPictureMode=N     the background picture: 0 tiled, 1 stretched, 2 centred
  RandomBackColors=F    random pattern colours at every start
  RandomBackStyle=F     a random pattern at every start
  BackPerItem=F         a new random background for every item
  Loop=F                start again after the last item
  Mute=F                no music
  ShuffleMelody=F       melodies in random order
  PlayOneRandom=F       play one random melody only
  DesktopStart=F        start from a picture of the desktop
  IntroItem=F           item 0 is shown first, once
  ExitMouseMove=F, ExitMouseButton=F, ExitKeyboard=F, ExitESC=F
                        what ends the show
  HideGeneralTab=F, HidePositionTab=F, HideEffectsTab=F, HideSoundTab=F,
  HideBehaviorTab=F     hide that tab of the configuration panel
  (F: 1 or 0, yes or no, true or false, on or off)

Texts (--string, or "strings" in a manifest):
  Title                 the saver's name (default: the output's file name);
                        also the key of the user's stored settings
  AboutText, Readme     texts of the About window
  Website, F1link, Exitlink, Bannerlink   addresses the show can open, with
                        their scheme (http://, https://, ftp://, mailto:); one
                        without is taken as http:// (a warning says so)
  Effect                the transitions used: numbers 1..116, comma-separated
                        (default: all; lanternslide-fx --list names them)

Item fields (--item-set, or the objects of "items" in a manifest):
  Caption=TEXT          the caption (up to 251 characters). For several lines
                        put line breaks in it, for example
                        --item-set "Caption=$(printf 'First line\nSecond line')"
                        or "\n" in a JSON manifest, and set CaptionMultiLine=1
  CaptionPosition=N     0 top left, 1 top right, 2 top centre, 3 bottom left,
                        4 bottom right, 5 bottom centre
  CaptionFont=NAME      a font family (default Sans)
  CaptionSize=N         the font size in points (1..1000)
  CaptionStyle=N        the sum of 1 underline, 2 bold, 4 italic, 8 strike-out
  CaptionColor=C        the text colour (#RRGGBB or a colour name)
  CaptionBackColor=C    the colour of the box behind the caption
  CaptionTransparent=F  no box behind the caption
  CaptionMargin=N       the distance from the screen's edge in pixels
  CaptionMultiLine=F    draw the caption line by line, smoothed
  CaptionShadow=F       a black shadow under the text
  Duration=N            this item's display time in seconds (0: Seconds)
  SizeMode=N            this item's size, as Stretch; -1 (default): Stretch
  MaskIndex=N           the mask drawn over this item (counted from 0; -1: none)
  Filter=N              0 none, 1 mirrored, 2 grey
  Ext=.EXT              the type the engine takes it for (default: the file's)
  compress=auto|yes|no  store it deflated (auto: unless already compressed)

Inspecting: --inspect prints the fields as NAME=VALUE, as the options above
take them, the effects by number and name, and the settings the current user
stored for this saver. --json prints the same as JSON (colours "#RRGGBB",
effects as numbers); --raw adds the reserved fields.

--verify (with --inspect) also reads the saver as the engine starts it and
opens every entry as the show does: each is inflated into a private
temporary folder (removed afterwards, with the engine's disk limit per
entry); pictures, masks and the background are decoded by the engine's
picture loader at the size they are drawn, Flash movies' headers read, music
and videos checked to be of a format the players take. One line names each
entry the engine would skip, the last gives the verdict. Exit status 1 when
the saver would not start at all (the engine refuses the payload or its
background picture), 0 otherwise (skipped entries included).

Exit status: 0 done, 1 failed (the message names the file or field), 2 an
unusable command line.
)USAGE";

// Prefix of every message. main replaces it with the file name of argv[0] when there is one.
std::string g_program = "lanternslide-pack";

// A mistake in the command line. main maps it to exit status 2 and a pointer to --help; any other
// exception maps to 1.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Splits at the first '=', so "Caption=a=b" gives the name Caption and the value "a=b". The value
// may be empty, and it is always handed on as a JSON string. No '=' at all, or an empty name, is a
// usage error.
std::pair<QString, QJsonValue> nameValue(const std::string& arg) {
  const auto eq = arg.find('=');
  if (eq == std::string::npos || eq == 0) throw UsageError("expected NAME=VALUE, got \"" + arg + "\"");
  return {QString::fromStdString(arg.substr(0, eq)), QJsonValue(QString::fromStdString(arg.substr(eq + 1)))};
}

// The pictures of a folder, sorted by name; hidden files are left out. The
// other files are named in one line on stderr.
std::vector<fs::path> picturesIn(const fs::path& folder, bool recursive) {
  std::vector<fs::path> found, others;
  const auto take = [&](const fs::directory_entry& e) {
    const std::string name = e.path().filename().string();
    // Leaves out hidden names and anything that is not a regular file.
    // directory_entry::is_regular_file follows symlinks, so a link to a picture counts.
    if (name.empty() || name[0] == '.' || !e.is_regular_file()) return;
    // Only picture formats count, so videos and Flash movies in a folder are reported as left out,
    // not added.
    if (pictureFormatOf(e.path().extension().string()) != PictureFormat::Unknown) found.push_back(e.path());
    else others.push_back(e.path());
  };
  if (recursive) {
    for (auto it = fs::recursive_directory_iterator(folder, fs::directory_options::skip_permission_denied);
         it != fs::recursive_directory_iterator(); ++it) {
      // A hidden subfolder is neither descended into nor passed to take. skip_permission_denied
      // passes over unreadable subfolders silently; the plain iterator below throws instead.
      if (it->is_directory() && it->path().filename().string().starts_with(".")) it.disable_recursion_pending();
      else take(*it);
    }
  } else {
    for (const auto& e : fs::directory_iterator(folder)) take(e);
  }
  // Paths compare element by element and by byte, so "b10.jpg" sorts before "b9.jpg".
  std::sort(found.begin(), found.end());
  // A folder with no pictures is an error rather than adding nothing.
  if (found.empty()) throw std::runtime_error("folder " + folder.string() + " holds no pictures");
  if (!others.empty()) {
    std::sort(others.begin(), others.end());
    std::string names;
    // At most eight names are printed: 11 other files print eight names and "and 3 more".
    constexpr std::size_t kNamed = 8;
    for (std::size_t i = 0; i < std::min(others.size(), kNamed); ++i)
      names += (i ? ", " : "") + others[i].lexically_relative(folder).string();
    if (others.size() > kNamed) names += " and " + std::to_string(others.size() - kNamed) + " more";
    std::fprintf(stderr, "%s: %s: left out %zu file%s that %s no picture: %s\n", g_program.c_str(),
                 folder.c_str(), others.size(), others.size() == 1 ? "" : "s", others.size() == 1 ? "is" : "are",
                 names.c_str());
  }
  return found;
}

// Shows how a long pack goes, on a terminal only: one line rewritten in place.
class ProgressLine {
 public:
  // Shown only when stderr is a terminal and the job is big: more than 4 files, or more than 50 <<
  // 20 = 52428800 bytes.
  ProgressLine(int files, std::int64_t bytes)
      : files_(files), bytes_(bytes), shown_(::isatty(STDERR_FILENO) == 1 && (files > 4 || bytes > (50 << 20))),
        start_(Clock::now()) {}
  // Clears a pending line, so an error message that follows an exception starts at column 0.
  ~ProgressLine() { finish(); }

  void checking(int done, int total) {
    if (shown_ && due()) print("checking %d/%d files", done, total);
  }
  void writing(std::int64_t bytes, int done) {
    if (!shown_ || !due()) return;
    // Measured from start_, which build resets after the input check, so the MB/s rate covers
    // writing only.
    const double seconds = std::chrono::duration<double>(Clock::now() - start_).count();
    const double mb = double(bytes) / 1e6;
    // done is clamped so the line never shows more files done than the total.
    print("writing %d/%d files, %.1f of %.1f MB, %.1f MB/s", std::min(done, files_), files_, mb,
          double(bytes_) / 1e6, seconds > 0 ? mb / seconds : 0.0);
  }
  void restartClock() { start_ = Clock::now(); }
  void finish() {
    // "\r\033[K" is the ANSI return to column 0 plus erase to end of line. It leaves the terminal
    // line empty for the next output.
    if (shown_ && printed_) std::fputs("\r\033[K", stderr);
    printed_ = false;
  }

 private:
  using Clock = std::chrono::steady_clock;
  // One update per 100 ms at most. The first update always passes because printed_ is still false.
  bool due() {
    const auto now = Clock::now();
    if (printed_ && now - last_ < std::chrono::milliseconds(100)) return false;
    last_ = now;
    return true;
  }
  template <class... A>
  void print(const char* format, A... a) {
    // No newline is written, so each print overwrites the previous one until finish erases it.
    std::fprintf(stderr, "\r\033[K%s: ", g_program.c_str());
    std::fprintf(stderr, format, a...);
    std::fflush(stderr);
    printed_ = true;
  }
  int files_;
  std::int64_t bytes_;
  bool shown_;
  bool printed_ = false;
  Clock::time_point start_, last_;
};

// Data held in memory counts its byte length. A file counts its size, capped to length when length
// >= 0: 100 for a 100-byte slice of a 1000-byte file. A file whose size cannot be read counts 0,
// which only shrinks the progress total.
std::int64_t sizeOf(const payload::EntryData& d) {
  if (d.file.empty()) return std::int64_t(d.bytes.size());
  std::error_code ec;
  const auto size = std::int64_t(fs::file_size(d.file, ec));
  return ec ? 0 : d.length >= 0 ? std::min(d.length, size) : size;
}

// Every file the saver is made from, by the name the user gave.
std::vector<std::pair<std::string, fs::path>> inputsOf(const payload::SaverContent& c, const fs::path& engine,
                                                        const std::vector<fs::path>& manifests) {
  // The engine first, then each manifest, then any of the four sections given as a file, then
  // every item, mask and melody. The labels name the clash in refuseOutputAmongInputs and let
  // build leave the engine and the manifests out of the byte total.
  std::vector<std::pair<std::string, fs::path>> all{{"the engine", engine}};
  for (const fs::path& m : manifests) all.push_back({"the manifest", m});
  // A section whose file is empty is held in memory and has no file to compare.
  for (const auto& [what, d] : {std::pair{"the Flash control", &c.flashControl}, std::pair{"the preview", &c.preview},
                                std::pair{"the banner", &c.banner}, std::pair{"the background", &c.backPicture}})
    if (!d->file.empty()) all.push_back({what, d->file});
  for (std::size_t i = 0; i < c.items.size(); ++i) all.push_back({"item " + std::to_string(i), c.items[i].data.file});
  for (std::size_t i = 0; i < c.masks.size(); ++i) all.push_back({"mask " + std::to_string(i), c.masks[i].data.file});
  for (std::size_t i = 0; i < c.melodies.size(); ++i)
    all.push_back({"melody " + std::to_string(i), c.melodies[i].data.file});
  return all;
}

// The output must not be any input, whatever name reaches it: compared by
// device and inode.
void refuseOutputAmongInputs(const fs::path& output, const std::vector<std::pair<std::string, fs::path>>& inputs) {
  struct stat out {};
  // stat follows symlinks, and device plus inode also catches hard links, so any name for an input
  // is refused.
  if (::stat(output.c_str(), &out) != 0) return;  // a new file
  for (const auto& [what, file] : inputs) {
    struct stat in {};
    // Inputs with an empty path, or that cannot be stat'ed, are passed over.
    if (!file.empty() && ::stat(file.c_str(), &in) == 0 && in.st_dev == out.st_dev && in.st_ino == out.st_ino)
      throw std::runtime_error("the output " + output.string() + " is " + what + " (" + file.string() +
                               "): choose another output file");
  }
}

// check follows --no-check. manifests is kept only so the manifests can be compared against the
// output.
struct BuildOptions {
  bool check = true;
  std::vector<fs::path> manifests;
};

int build(const pack::PackJob& job, const BuildOptions& options) {
  // A missing output is reported before any file is read.
  if (!job.output) throw UsageError("no output: give -o SAVER");
  fs::path enginePath;
  if (job.engine) {
    enginePath = *job.engine;
  } else {
    std::error_code ec;
    // With no --engine, the engine is looked for beside the running executable, found through the
    // Linux /proc/self/exe link. If that link cannot be read, ec is set and the path passed on is
    // empty.
    enginePath = pack::engineBeside(fs::read_symlink("/proc/self/exe", ec));
    if (enginePath.empty()) throw UsageError("no engine beside the tool: give --engine PATH");
  }
  const pack::EngineSource engine = pack::engineFrom(enginePath);
  // When the engine given is itself a saver, only its engine part is packed again.
  if (engine.fromSaver)
    std::fprintf(stderr, "%s: %s is a saver: packing its engine part (%lld bytes) again\n", g_program.c_str(),
                 enginePath.c_str(), static_cast<long long>(engine.size));

  // Derives titles, extensions and kinds and checks references, before anything on disk is
  // touched.
  payload::SaverContent content = job.content();
  for (const std::string& w : pack::addressWarnings(content.extra))
    std::fprintf(stderr, "%s: warning: %s\n", g_program.c_str(), w.c_str());
  const auto inputs = inputsOf(content, enginePath, options.manifests);
  // Comes before removing leftovers and before writing, so nothing changes on disk when the output
  // is one of the inputs.
  refuseOutputAmongInputs(*job.output, inputs);

  // What killed runs of this tool left beside the output: its half-written
  // savers, which no one will finish.
  const std::vector<std::string> leftovers = payload::removeLeftovers(*job.output, std::chrono::minutes(1));
  if (!leftovers.empty()) {
    std::string names;
    for (const std::string& n : leftovers) names += (names.empty() ? "" : ", ") + n;
    std::fprintf(stderr, "%s: removed %zu partial file%s of earlier runs that were stopped: %s\n", g_program.c_str(),
                 leftovers.size(), leftovers.size() == 1 ? "" : "s", names.c_str());
  }

  // The engine counts by engine.data, which for a saver given as the engine is only its engine
  // part. Every other input except the manifests counts by its file's size.
  std::int64_t bytes = sizeOf(engine.data);
  for (const auto& [what, file] : inputs)
    if (what != "the engine" && what != "the manifest") bytes += sizeOf({file, {}});
  // Manifests are not packed, so they are left out of the file count; the engine counts as one
  // file.
  const int files = int(inputs.size() - options.manifests.size());
  ProgressLine progress(files, bytes);
  if (options.check) {
    // Items, masks and melodies, plus 1 when a background file is given. Each callback from
    // checkInputs advances the count by one.
    const int toCheck = int(content.items.size() + content.masks.size() + content.melodies.size()) +
                        int(!content.backPicture.file.empty());
    int checked = 0;
    pack::checkInputs(content, [&] { progress.checking(++checked, toCheck); });
  }
  // The preview is made after the input check and just before writing.
  job.fillPreview(content);
  // Restarts the clock so the time spent checking does not lower the writing rate.
  progress.restartClock();
  const payload::WrittenSaver w = payload::writeSaver(
      engine.data, content, *job.output, [&](std::int64_t read, int done) { progress.writing(read, done); });
  progress.finish();
  // The counts and the payload size come from the header that was actually written.
  std::printf("wrote %s: %d items, %d masks, %d melodies, payload of %d bytes\n", job.output->c_str(),
              w.header.ItemCount, w.header.MaskCount, w.header.MelodyCount, w.header.PayloadSize);
  return 0;
}

enum class InspectFormat { Text, Json };

// The same report as verifyText gives, as JSON; findings keep their order, any refusal first.
QJsonObject verifyJson(const pack::VerifyReport& r) {
  QJsonArray findings;
  for (const pack::VerifyFinding& f : r.findings)
    findings.append(QJsonObject{{"entry", QString::fromStdString(f.entry)}, {"fault", QString::fromStdString(f.fault)}});
  return {{"starts", r.starts}, {"entriesChecked", r.entriesChecked}, {"findings", findings}};
}

enum class Verify { No, Yes };

int inspect(const std::string& saver, InspectFormat format, pack::Reserved reserved, Verify verify) {
  std::optional<pack::VerifyReport> report;
  // Verification runs first, on its own read, so a payload that the Inspect read cannot take still
  // gets a verdict.
  if (verify == Verify::Yes) report = pack::verifySaver(saver);
  QJsonObject out;
  try {
    const payload::Payload p = payload::readPayload(saver, payload::ReadMode::Inspect);
    out = pack::inspectPayload(p, reserved);
    // What the current user's stored settings would change in this saver.
    settings::JsonSettingsStore store(settings::JsonSettingsStore::defaultFolder());
    // The stored settings are looked up from the payload's extra data in the current user's
    // default settings folder.
    out["settings"] = settings::inspectStoredSettings(store, p.extra);
  } catch (const payload::PayloadError& e) {
    // A payload that cannot be read at all: the verdict says so.
    if (!report) throw;
    // The error goes to stderr; only the verify report goes to stdout.
    std::fprintf(stderr, "%s: %s\n", g_program.c_str(), e.what());
    if (format == InspectFormat::Json) {
      const QJsonObject failed{{"file", QString::fromStdString(saver)}, {"verify", verifyJson(*report)}};
      const QByteArray json = QJsonDocument(failed).toJson(QJsonDocument::Indented);
      std::fwrite(json.constData(), 1, std::size_t(json.size()), stdout);
    } else {
      std::fputs(pack::verifyText(*report).c_str(), stdout);
    }
    // The exit status follows the verdict alone.
    return report->starts ? 0 : 1;
  }
  if (report) out["verify"] = verifyJson(*report);
  if (format == InspectFormat::Json) {
    const QByteArray json = QJsonDocument(out).toJson(QJsonDocument::Indented);
    std::fwrite(json.constData(), 1, std::size_t(json.size()), stdout);
  } else {
    std::fputs(pack::inspectText(out).c_str(), stdout);
    if (report) std::fputs(("\nverify\n" + pack::verifyText(*report)).c_str(), stdout);
  }
  // 1 only when verification ran and the saver would not start.
  return report && !report->starts ? 1 : 0;
}

// Files the user keeps: the usual mode, 0666 less the umask.
unsigned userFileMode() {
  // umask can only be read by setting it, so the second call puts the old mask back. A mask of 022
  // gives 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666u & ~unsigned(mask);
}

// Lists every entry the saver holds, resolves each requested name, then creates the folder and
// writes the chosen ones. A damaged entry is reported and the others are still written; any
// failure gives exit status 1.
int extract(const std::string& saver, const fs::path& to, std::vector<std::string> entries) {
  const payload::Payload p = payload::readPayload(saver, payload::ReadMode::Inspect);
  struct Job {
    std::string name;
    fs::path file;
    payload::EntrySource source;
  };
  std::vector<Job> all;
  // Only a preview with a nonzero size in the header is listed; the same holds for the background.
  if (p.header.PreviewSize > 0) all.push_back({"preview", "preview.bmp", payload::previewSource(p)});
  if (p.header.BackPictureSize > 0)
    all.push_back({"background", "background" + p.header.BackPictureExt, payload::backgroundPictureSource(p)});
  // Indexed by the mask's Kind, clamped at 2: Kind 5 is written as ".gif".
  static const char* const maskExt[] = {".bmp", ".png", ".gif"};
  for (std::size_t i = 0; i < p.items.size(); ++i)
    all.push_back({"items/" + std::to_string(i), "item-" + std::to_string(i) + p.items[i].Ext, payload::sourceOf(p, p.items[i])});
  for (std::size_t i = 0; i < p.masks.size(); ++i)
    all.push_back({"masks/" + std::to_string(i), "mask-" + std::to_string(i) + maskExt[std::min<int>(p.masks[i].Kind, 2)],
                   payload::sourceOf(p, p.masks[i])});
  for (std::size_t i = 0; i < p.melodies.size(); ++i)
    all.push_back({"melodies/" + std::to_string(i), "melody-" + std::to_string(i) + p.melodies[i].Ext,
                   payload::sourceOf(p, p.melodies[i])});
  // With no --entry, every entry is written in this order: preview, background, items, masks,
  // melodies.
  if (entries.empty())
    for (const Job& j : all) entries.push_back(j.name);
  // Every request is resolved before anything is created.
  std::vector<const Job*> chosen;
  for (const std::string& wanted : entries) {
    const auto j = std::find_if(all.begin(), all.end(), [&](const Job& x) { return x.name == wanted; });
    // Asking for items/7 in a saver with 3 items is a usage error (exit 2), and the folder is not
    // created.
    if (j == all.end()) throw UsageError("the saver has no entry " + wanted);
    chosen.push_back(&*j);
  }
  fs::create_directories(to);
  const unsigned mode = userFileMode();
  int failures = 0;
  for (const Job* j : chosen) {
    // Names come from the payload: keep only the last path component.
    const fs::path out = to / j->file.filename();
    // The mode gives extracted files the user's usual permissions.
    if (payload::ExtractToFile(saver, out, j->source, {}, nullptr, mode).ok) {
      std::printf("%s -> %s\n", j->name.c_str(), out.c_str());
    } else {
      std::fprintf(stderr, "%s: %s could not be extracted (damaged entry)\n", g_program.c_str(), j->name.c_str());
      ++failures;
    }
  }
  return failures == 0 ? 0 : 1;
}

// Host commands are detected and handed off before any other parsing. Otherwise one pass over
// args: build options act on job at once and in order, so later ones win, and the choice of mode
// is checked only after the pass.
int run(const std::vector<std::string>& args) {
  if (pack::wantsHostCommand(args)) return pack::runHostCommand(args, std::cout, std::cerr);
  pack::PackJob job;
  BuildOptions options;
  std::string inspectFile, extractFile;
  fs::path extractTo;
  std::vector<std::string> entries;
  InspectFormat format = InspectFormat::Text;
  pack::Reserved reserved = pack::Reserved::Hidden;
  Verify verify = Verify::No;
  bool building = false;
  // Looked up ahead of the pass, so --recursive also applies to folders given before it.
  const bool recursive = std::find(args.begin(), args.end(), "--recursive") != args.end();
  bool optionsEnd = false;
  bool inspectPending = false, extractPending = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument whatever it looks like, so "--to -x" takes "-x" as the folder.
    const auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw UsageError(a + " needs a value");
      return args[++i];
    };
    // The saver right after the option, or later after other options.
    const auto takesSaver = [&](std::string& saver) {
      // Only a following argument that does not start with '-' is taken. Otherwise the saver is
      // pending and the next bare word fills it, as in "--inspect --verify s.saver".
      if (i + 1 < args.size() && !args[i + 1].starts_with("-")) {
        saver = args[++i];
        return true;
      }
      return false;
    };
    // A lone "-" and everything after "--" are treated as files, never as options.
    if (optionsEnd || a.empty() || a[0] != '-' || a == "-") {
      // "--inspect --verify SAVER": the saver comes after the other options.
      if (inspectPending || extractPending) {
        (inspectPending ? inspectFile : extractFile) = a;
        inspectPending = extractPending = false;
        continue;
      }
      building = true;
      std::error_code ec;
      // The error_code form keeps a path that does not exist from throwing here; such a path goes
      // to addItem as a file.
      if (fs::is_directory(a, ec))
        for (const fs::path& p : picturesIn(a, recursive)) job.addItem(p);
      else job.addItem(a);
      continue;
    }
    if (a == "-h" || a == "--help") {
      // Help wins over everything else on the line and exits 0 at once; the host commands' help
      // follows the usage text.
      std::printf(kUsage, g_program.c_str());
      std::fputs(pack::kHostCommandHelp, stdout);
      return 0;
    }
    if (a == "--version") {
      std::printf("lanternslide-pack (Lanternslide) %s\n", kVersion);
      return 0;
    }
    if (a == "--") optionsEnd = true;
    else if (a == "--inspect") inspectPending = !takesSaver(inspectFile);
    else if (a == "--json") format = InspectFormat::Json;
    else if (a == "--raw") reserved = pack::Reserved::Shown;
    else if (a == "--verify") verify = Verify::Yes;
    else if (a == "--extract") extractPending = !takesSaver(extractFile);
    else if (a == "--to") extractTo = value();
    else if (a == "--entry") entries.push_back(value());
    else if (a == "--recursive") continue;
    else if (a == "--no-check") options.check = false;
    else {
      // Every option in this branch that is not rejected as unknown selects the building mode.
      building = true;
      if (a == "--engine") job.engine = fs::path(value());
      else if (a == "-o" || a == "--output") job.output = fs::path(value());
      else if (a == "--manifest") {
        // Applied at once, so options after the manifest override it. The path is kept so it can
        // be compared against the output.
        options.manifests.emplace_back(value());
        job.applyManifest(options.manifests.back());
      } else if (a == "--set") { const auto [n, v] = nameValue(value()); job.setHeader(n, v); }
      else if (a == "--string") { const auto [n, v] = nameValue(value()); job.setString(n, v); }
      else if (a == "--item") job.addItem(value());
      else if (a == "--item-set") { const auto [n, v] = nameValue(value()); job.setItemField(n, v); }
      else if (a == "--mask") job.addMask(value());
      else if (a == "--mask-set") { const auto [n, v] = nameValue(value()); job.setMaskField(n, v); }
      else if (a == "--music") job.addMelody(value());
      else if (a == "--music-set") { const auto [n, v] = nameValue(value()); job.setMelodyField(n, v); }
      else if (a == "--background") job.background = value();
      else if (a == "--preview") job.preview = value();
      else if (a == "--banner") job.banner = value();
      else if (a == "--flash-control") job.flashControl = value();
      else throw UsageError("unknown option " + a);
    }
  }
  if (inspectPending) throw UsageError("--inspect needs a saver");
  if (extractPending) throw UsageError("--extract needs a saver");
  // Exactly one mode: "--inspect a.saver b.jpg" makes two and is a usage error.
  const int modes = int(!inspectFile.empty()) + int(!extractFile.empty()) + int(building);
  if (modes != 1) throw UsageError("choose one of building, --inspect and --extract");
  // --verify with a build or an extraction is refused rather than ignored.
  if (verify == Verify::Yes && inspectFile.empty()) throw UsageError("--verify goes with --inspect SAVER");
  if (!inspectFile.empty()) return inspect(inspectFile, format, reserved, verify);
  if (!extractFile.empty()) {
    if (extractTo.empty()) throw UsageError("--extract needs --to DIR");
    return extract(extractFile, extractTo, entries);
  }
  return build(job, options);
}

}  // namespace

int main(int argc, char** argv) {
  // Messages use the name the tool was run by, without its folder; the default stays when argv[0]
  // is missing or empty.
  if (argc > 0 && argv[0] && *argv[0]) g_program = fs::path(argv[0]).filename().string();
  QCoreApplication app(argc, argv);
  std::vector<std::string> args(argv + 1, argv + argc);
  try {
    return run(args);
  } catch (const UsageError& e) {
    std::fprintf(stderr, "%s: %s\n(see %s --help)\n", g_program.c_str(), e.what(), g_program.c_str());
    return 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", g_program.c_str(), e.what());
    return 1;
  }
}
