// lanternslide-flashplayer: plays Flash movies for the saver in a web view
// running the Ruffle player, inside a window of the saver.
//
// The saver starts it once per run and speaks to it in lines:
//   stdin   embed XID | size W H | load [nomouse] PATH | play | stop | close | quit
//   stdout  first: started (or: error TEXT, and the end); then
//           ready | warm | error TEXT | N loaded W H FRAMES | N frame | N playing 0|1 | N error TEXT
// where N numbers the movie: the Nth load command since the start. The saver
// takes only the lines about its last load: one about an earlier movie may
// still be on the way when the next is loaded.
// The page, the player's files and the movie are served from memory under
// the lsflash: scheme; nothing is fetched from the network.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <string>
#include <QWebEngineUrlScheme>

#include "PlayerWindow.h"
#include "Version.h"

namespace {

constexpr char kProgram[] = "lanternslide-flashplayer";

constexpr char kUsage[] =
    "usage: %1$s [--ruffle DIR]\n"
    "       %1$s --help | --version\n"
    "Plays Flash movies for a Lanternslide saver, which starts it and speaks to it\n"
    "on its standard input and output; it is not meant to be run by hand.\n"
    "  --ruffle DIR   the Ruffle player's files (ruffle.js and its .wasm) are in DIR\n"
    "  --help         print this help and end\n"
    "  --version      print the version and end\n";

int usageError(const std::string& message) {
  std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", kProgram, message.c_str(), kProgram);
  return 2;
}

// The player's script and its WebAssembly code are in `dir`.
bool hasRuffle(const QString& dir) {
  return QFileInfo::exists(dir + "/ruffle.js") && !QDir(dir).entryList({"*.wasm"}, QDir::Files).isEmpty();
}

}  // namespace

int main(int argc, char** argv) {
  // The command line first: --help and --version answer without a display
  // or the web engine.
  QString ruffleDir;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      std::printf(kUsage, kProgram);
      return 0;
    }
    if (a == "--version") {
      std::printf("%s (Lanternslide) %s\n", kProgram, lantern::kVersion);
      return 0;
    }
    if (a == "--ruffle") {
      if (i + 1 >= argc) return usageError("option '--ruffle' needs a folder");
      ruffleDir = QString::fromLocal8Bit(argv[++i]);
      continue;
    }
    return usageError("unknown option '" + a + "'");
  }
  // Chromium flags that work without a GPU or a sandbox helper; sound starts
  // without a click.
  qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
          "--no-sandbox --disable-gpu --autoplay-policy=no-user-gesture-required --lang=en-US");
  qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  // The view's frames reach the window through Qt Quick: its software
  // renderer costs a third of what OpenGL on a software rasteriser does.
  if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND")) qputenv("QT_QUICK_BACKEND", "software");
  QWebEngineUrlScheme scheme(lantern::flashplayer::kScheme);
  scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
  scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::LocalAccessAllowed |
                  QWebEngineUrlScheme::CorsEnabled | QWebEngineUrlScheme::ContentSecurityPolicyIgnored);
  QWebEngineUrlScheme::registerScheme(scheme);

  // The player's files: given, else the build tree's, else the installed ones.
  // The saver waits for the first line: "started", or why we cannot play;
  // it comes before the web engine starts.
  for (const char* dir : {LS_RUFFLE_BUILD_DIR, LS_RUFFLE_INSTALL_DIR})
    if (ruffleDir.isEmpty() && hasRuffle(dir)) ruffleDir = dir;
  if (ruffleDir.isEmpty() || !hasRuffle(ruffleDir)) {
    std::fputs("error the Ruffle player files are missing\n", stdout);
    return 3;
  }
  std::fputs("started\n", stdout);
  std::fflush(stdout);

  QApplication app(argc, argv);
  QApplication::setApplicationName("lanternslide-flashplayer");
  lantern::flashplayer::PlayerWindow window(ruffleDir);
  return QApplication::exec();
}
