/*
 * Turns the argument list and the XSCREENSAVER_WINDOW value into one LaunchDecision, and builds
 * the texts printed around it. decideLaunch scans the whole line for host options first. It then
 * checks the cases in a fixed order: help or version, an explicit window id, root or the saver
 * letter with the environment window, and last the letter alone for preview, password change or
 * configuration. parseWindowId reads both the host window ids and the preview parent. saverModeOf
 * maps the chosen action to a mode, or to none for actions that show nothing.
 */
#include "app/CommandLine.h"

#include <cctype>
#include <charconv>

namespace lantern::app {
namespace {

bool isRootOption(std::string_view a) { return a == "-root" || a == "--root"; }
bool isWindowIdOption(std::string_view a) { return a == "-window-id" || a == "--window-id"; }
constexpr std::string_view kWindowIdPrefix = "--window-id=";

struct HostArguments {
  bool root = false;
  bool help = false;
  bool version = false;
  bool windowIdGiven = false;
  std::optional<std::string> windowIdText;  // missing when the option ends the line
};

// One left-to-right pass in which later options overwrite earlier ones, so "--window-id 5
// --window-id=6" keeps "6". The word after --window-id is skipped, so "--window-id --help" takes
// "--help" as the id text and sets no help flag.
HostArguments scanHostArguments(const std::vector<std::string>& args) {
  HostArguments h;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view a = args[i];
    if (isRootOption(a)) {
      h.root = true;
    } else if (a == "--help") {
      h.help = true;
    } else if (a == "--version") {
      h.version = true;
    } else if (isWindowIdOption(a)) {
      h.windowIdGiven = true;
      // When --window-id is the last argument, the text stays empty and decideLaunch reports the
      // missing id.
      h.windowIdText = i + 1 < args.size() ? std::optional(args[i + 1]) : std::nullopt;
      ++i;
    } else if (a.starts_with(kWindowIdPrefix)) {
      h.windowIdGiven = true;
      h.windowIdText = std::string(a.substr(kWindowIdPrefix.size()));
    }
  }
  return h;
}

// The window text is stored only when there is a host window, so a call without one leaves
// windowText empty whatever text is passed.
LaunchDecision saverIn(std::optional<WindowId> host, std::string letter, std::string text = {}) {
  LaunchDecision d;
  d.action = LaunchAction::Saver;
  d.optionLetter = std::move(letter);
  d.hostWindow = host;
  if (host) d.windowText = std::move(text);
  return d;
}

LaunchDecision failure(std::string message) {
  LaunchDecision d;
  d.error = std::move(message);
  return d;
}

// The saver inside XSCREENSAVER_WINDOW, or in our own windows without it.
LaunchDecision saverInEnvironmentWindow(const LaunchEnvironment& env, std::string letter) {
  if (!env.xscreensaverWindow) return saverIn(std::nullopt, std::move(letter));
  const auto id = parseWindowId(*env.xscreensaverWindow);
  // A set but unreadable variable, such as "abc" or "0", is an error rather than a fall-back to
  // full screen.
  if (!id)
    return failure("XSCREENSAVER_WINDOW is not a window id: '" + *env.xscreensaverWindow + "'");
  return saverIn(id, std::move(letter), *env.xscreensaverWindow);
}

}  // namespace

std::string optionLetter(const std::vector<std::string>& args) {
  // "/s:123" gives "S", while a one-character first argument gives "" and so configures; the cast
  // to unsigned char keeps toupper defined for bytes above 127.
  if (args.empty() || args[0].size() < 2) return {};
  return std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(args[0][1]))));
}

std::optional<WindowId> parseWindowId(std::string_view text) {
  int base = 10;
  // "0x" alone is not stripped: base 10 reads the "0", stops at 'x', and the end check rejects it.
  // "0x7b" becomes "7b" in base 16, which is 123.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    base = 16;
  }
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  // from_chars takes no sign, spaces or second prefix for an unsigned type, and reports overflow
  // past 64 bits as an error; each of these gives nullopt.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  // Zero and values above 32 bits, such as 4294967296, are refused before the narrowing cast.
  if (value == 0 || value > 0xFFFFFFFFu) return std::nullopt;
  return static_cast<WindowId>(value);
}

LaunchDecision decideLaunch(const std::vector<std::string>& args, const LaunchEnvironment& given) {
  // A variable set to nothing counts as not set.
  LaunchEnvironment env = given;
  if (env.xscreensaverWindow && env.xscreensaverWindow->empty()) env.xscreensaverWindow.reset();
  const std::string letter = optionLetter(args);
  const HostArguments host = scanHostArguments(args);

  // Help and version are checked before everything else, even a bad --window-id; help wins when
  // both are given.
  if (host.help || host.version) {
    LaunchDecision d;
    d.action = host.help ? LaunchAction::Help : LaunchAction::Version;
    d.optionLetter = letter;
    return d;
  }
  if (host.windowIdGiven) {
    const auto id = host.windowIdText ? parseWindowId(*host.windowIdText) : std::nullopt;
    if (!id)
      return failure(host.windowIdText ? "--window-id needs a window id, got '" + *host.windowIdText + "'"
                                       : "--window-id needs a window id");
    // windowIdText is engaged here, because a parsed id needs a text.
    LaunchDecision d = saverIn(id, letter, *host.windowIdText);
    d.hostStarted = true;
    return d;
  }
  // With no arguments, the variable alone starts the saver. With arguments, only --root or the
  // letter S does, so "/c" still configures while the variable is set.
  if (host.root || (args.empty() && env.xscreensaverWindow) || letter == "S") {
    LaunchDecision d = saverInEnvironmentWindow(env, letter);
    // --root counts as host-started even when the variable is unset. "/s" counts only when the
    // variable gave a window. An error never counts.
    d.hostStarted = d.error.empty() && (host.root || d.hostWindow);
    return d;
  }

  LaunchDecision d;
  d.optionLetter = letter;
  if (letter == "P") {
    d.action = LaunchAction::Preview;
    // A missing or unreadable second argument still gives Preview, with no parent and no window
    // text.
    if (args.size() > 1) d.previewParent = parseWindowId(args[1]);
    if (d.previewParent) d.windowText = args[1];
  } else if (letter == "A") {
    d.action = LaunchAction::PasswordChange;
  }
  return d;
}

std::string unknownOptionWarning(const std::vector<std::string>& args, const LaunchDecision& d) {
  // "/x" warns. "/c", an empty list and every non-configuration action, such as "/a", give "".
  if (d.action != LaunchAction::Configuration || args.empty() || d.optionLetter == "C") return {};
  return "unknown option '" + args[0] + "': the configuration opens (--help lists the options)";
}

std::optional<SaverMode> saverModeOf(LaunchAction action) {
  switch (action) {
    case LaunchAction::Configuration: return SaverMode::Configuration;
    case LaunchAction::Saver: return SaverMode::Saver;
    case LaunchAction::Preview: return SaverMode::Preview;
    case LaunchAction::PasswordChange:
    case LaunchAction::Help:
    case LaunchAction::Version: return std::nullopt;
  }
  // Reached only for a value outside the listed enumerators.
  return std::nullopt;
}

std::string usageText(std::string_view program) {
  std::string p(program);
  return "Usage: " + p + " [/s | /p [WINDOW] | /c | /a]\n"
         "       " + p + " --root | --window-id WINDOW\n"
         "       " + p + " --help | --version\n"
         "  /s                 full-screen saver\n"
         "  /p WINDOW          preview inside the X11 window WINDOW (152x112)\n"
         "  /c, no argument    configuration\n"
         "  --root             saver in $XSCREENSAVER_WINDOW, else full screen\n"
         "  --window-id ID     saver drawn into the X11 window ID (decimal or 0x hex)\n"
         "  /a                 nothing (the password change of other systems)\n"
         "  --help             print this text and end\n"
         "  --version          print the version and end\n";
}

std::string helpText(std::string_view program) {
  return usageText(program) +
         "\n"
         "A slideshow screen saver: plays the pictures, music and videos packed into\n"
         "its own file by lanternslide-pack.\n"
         "\n"
         "Only the first argument's second character counts as the letter (/s, -S,\n"
         "/s:123 all mean S); anything else opens the configuration. SIGTERM and\n"
         "SIGINT end the saver cleanly. Exit status: 0 after a normal end, 1 when the\n"
         "saver cannot start, 2 for an unusable command line.\n";
}

}  // namespace lantern::app
