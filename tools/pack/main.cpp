// lanternslide-pack: builds a saver from the engine and the user's files,
// prints a saver's payload as JSON, or writes its entries out.
#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "HostInstall.h"
#include "Inspect.h"
#include "PackJob.h"
#include "Version.h"
#include "payload/EntrySource.h"
#include "payload/Extract.h"
#include "payload/PayloadError.h"
#include "payload/PayloadReader.h"
#include "settings/SettingsInspect.h"

namespace fs = std::filesystem;
using namespace lantern;

namespace {

constexpr const char* kUsage = R"(Usage:
  lanternslide-pack [--engine PATH] -o SAVER [build options]   build a saver
  lanternslide-pack --inspect SAVER                            print its payload as JSON
  lanternslide-pack --extract SAVER --to DIR [--entry E]...    write entries out
      E: items/N, masks/N, melodies/N, preview, background (default: all)
  lanternslide-pack --install SAVER [--system]                 register it with the hosts
  lanternslide-pack --uninstall SAVER [--system]               remove it from them
  lanternslide-pack --help | --version

Build options, applied in the order given (later ones win):
  --engine PATH         the engine (default: lanternslide beside this tool)
  -o, --output SAVER    the saver to write
  --manifest FILE       a JSON manifest with keys engine, output, header, strings,
                        preview, banner, flashControl, background, items, masks, music
  --set NAME=VALUE      a header field: Seconds, DisplayOrder, Stretch, EffectSpeed,
                        Loop, Mute, ShuffleMelody, DesktopStart, IntroItem, PlayOneRandom,
                        ExitMouseMove, ExitMouseButton, ExitKeyboard, ExitESC,
                        BackColor1, BackColor2 (#RRGGBB), BackStyle, BackPictureMode,
                        RandomBackColors, RandomBackStyle, BackPerItem, Hide...Tab, ...
  --string NAME=TEXT    Title, AboutText, Website, F1link, Exitlink, Bannerlink, Readme,
                        Effect (numbers 1..116, comma-separated); reserved ones by index
  --item FILE           add a show item (picture, .swf/.fla Flash, .avi/.wmv/.asf/.mpg video)
  --item-set NAME=VALUE a field of the last item: Caption, CaptionFont, CaptionStyle,
                        CaptionSize, CaptionColor, CaptionBackColor, CaptionPosition,
                        CaptionMargin, CaptionTransparent, CaptionMultiLine, CaptionShadow,
                        Duration, SizeMode, MaskIndex, Filter, Ext, compress=auto|yes|no
  --mask FILE           add a mask (.bmp, .png, .gif); --mask-set Kind=N|compress=...
  --music FILE          add a melody; --music-set Ext=...|compress=...
  --background FILE     the background picture (stored compressed)
  --preview FILE        the preview bitmap (default: made from the first picture)
  --banner FILE, --flash-control FILE
)";

struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::pair<QString, QJsonValue> nameValue(const std::string& arg) {
  const auto eq = arg.find('=');
  if (eq == std::string::npos || eq == 0) throw UsageError("expected NAME=VALUE, got \"" + arg + "\"");
  return {QString::fromStdString(arg.substr(0, eq)), QJsonValue(QString::fromStdString(arg.substr(eq + 1)))};
}

fs::path defaultEngine() {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  const fs::path engine = self.parent_path() / "lanternslide";
  return fs::is_regular_file(engine) ? engine : fs::path{};
}

int build(const pack::PackJob& job) {
  if (!job.output) throw UsageError("no output: give -o SAVER");
  const fs::path engine = job.engine ? *job.engine : defaultEngine();
  if (engine.empty()) throw UsageError("no engine beside the tool: give --engine PATH");
  if (!fs::is_regular_file(engine)) throw std::runtime_error("engine " + engine.string() + " is not a file");
  const payload::WrittenSaver w = payload::writeSaver(engine, job.content(), *job.output);
  std::printf("wrote %s: %d items, %d masks, %d melodies, payload of %d bytes\n", job.output->c_str(),
              w.header.ItemCount, w.header.MaskCount, w.header.MelodyCount, w.header.PayloadSize);
  return 0;
}

int inspect(const std::string& saver) {
  const payload::Payload p = payload::readPayload(saver, payload::ReadMode::Inspect);
  QJsonObject out = pack::inspectPayload(p);
  // What the current user's stored settings would change in this saver.
  settings::JsonSettingsStore store(settings::JsonSettingsStore::defaultFolder());
  out["settings"] = settings::inspectStoredSettings(store, p.extra);
  const QByteArray json = QJsonDocument(out).toJson(QJsonDocument::Indented);
  std::fwrite(json.constData(), 1, std::size_t(json.size()), stdout);
  return 0;
}

int extract(const std::string& saver, const fs::path& to, std::vector<std::string> entries) {
  const payload::Payload p = payload::readPayload(saver, payload::ReadMode::Inspect);
  fs::create_directories(to);
  struct Job {
    std::string name;
    fs::path file;
    payload::EntrySource source;
  };
  std::vector<Job> all;
  if (p.header.PreviewSize > 0) all.push_back({"preview", "preview.bmp", payload::previewSource(p)});
  if (p.header.BackPictureSize > 0)
    all.push_back({"background", "background" + p.header.BackPictureExt, payload::backgroundPictureSource(p)});
  static const char* const maskExt[] = {".bmp", ".png", ".gif"};
  for (std::size_t i = 0; i < p.items.size(); ++i)
    all.push_back({"items/" + std::to_string(i), "item-" + std::to_string(i) + p.items[i].Ext, payload::sourceOf(p, p.items[i])});
  for (std::size_t i = 0; i < p.masks.size(); ++i)
    all.push_back({"masks/" + std::to_string(i), "mask-" + std::to_string(i) + maskExt[std::min<int>(p.masks[i].Kind, 2)],
                   payload::sourceOf(p, p.masks[i])});
  for (std::size_t i = 0; i < p.melodies.size(); ++i)
    all.push_back({"melodies/" + std::to_string(i), "melody-" + std::to_string(i) + p.melodies[i].Ext,
                   payload::sourceOf(p, p.melodies[i])});
  if (entries.empty())
    for (const Job& j : all) entries.push_back(j.name);
  int failures = 0;
  for (const std::string& wanted : entries) {
    const auto j = std::find_if(all.begin(), all.end(), [&](const Job& x) { return x.name == wanted; });
    if (j == all.end()) throw UsageError("the saver has no entry " + wanted);
    // Names come from the payload: keep only the last path component.
    const fs::path out = to / j->file.filename();
    if (payload::ExtractToFile(saver, out, j->source).ok) {
      std::printf("%s -> %s\n", wanted.c_str(), out.c_str());
    } else {
      std::fprintf(stderr, "lanternslide-pack: %s could not be extracted (damaged entry)\n", wanted.c_str());
      ++failures;
    }
  }
  return failures == 0 ? 0 : 1;
}

int run(const std::vector<std::string>& args) {
  if (pack::wantsHostCommand(args)) return pack::runHostCommand(args, std::cout, std::cerr);
  pack::PackJob job;
  std::string inspectFile, extractFile;
  fs::path extractTo;
  std::vector<std::string> entries;
  bool building = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw UsageError(a + " needs a value");
      return args[++i];
    };
    if (a == "-h" || a == "--help") {
      std::fputs(kUsage, stdout);
      std::fputs(pack::kHostCommandHelp, stdout);
      return 0;
    }
    if (a == "--version") {
      std::printf("lanternslide-pack (Lanternslide) %s\n", kVersion);
      return 0;
    }
    if (a == "--inspect") inspectFile = value();
    else if (a == "--extract") extractFile = value();
    else if (a == "--to") extractTo = value();
    else if (a == "--entry") entries.push_back(value());
    else {
      building = true;
      if (a == "--engine") job.engine = fs::path(value());
      else if (a == "-o" || a == "--output") job.output = fs::path(value());
      else if (a == "--manifest") job.applyManifest(fs::path(value()));
      else if (a == "--set") { const auto [n, v] = nameValue(value()); job.setHeader(n, v); }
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
  const int modes = int(!inspectFile.empty()) + int(!extractFile.empty()) + int(building);
  if (modes != 1) throw UsageError("choose one of building, --inspect and --extract");
  if (!inspectFile.empty()) return inspect(inspectFile);
  if (!extractFile.empty()) {
    if (extractTo.empty()) throw UsageError("--extract needs --to DIR");
    return extract(extractFile, extractTo, entries);
  }
  return build(job);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  std::vector<std::string> args(argv + 1, argv + argc);
  try {
    return run(args);
  } catch (const UsageError& e) {
    std::fprintf(stderr, "lanternslide-pack: %s\n(see lanternslide-pack --help)\n", e.what());
    return 2;
  } catch (const payload::PayloadError& e) {
    std::fprintf(stderr, "lanternslide-pack: %s\n", e.what());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "lanternslide-pack: %s\n", e.what());
    return 1;
  }
}
