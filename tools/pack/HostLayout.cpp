/*
 * Decides where each host's files go and what they contain. hostInfo and hostNamed look up the
 * kHosts table. installedName turns a saver file into a slug, and installLayout maps that slug to
 * user or system paths. desktopEntry and hackDescription produce the text of the theme and of
 * xscreensaver's description, escaping values through desktopString and xmlText.
 */
#include "HostLayout.h"

#include "XssPrograms.h"

#include <algorithm>
#include <stdexcept>

namespace lantern::pack {
namespace {

constexpr std::string_view kHackFolder = "/usr/libexec/xscreensaver";

// Bytes from 0x80 up are not controls, so UTF-8 text passes through.
bool isControl(unsigned char u) { return u < 0x20 || u == 0x7f; }

// A desktop-entry string value: one line, backslash escapes.
std::string desktopString(std::string_view s) {
  std::string out;
  for (char c : s) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '\\') out += "\\\\";
    else if (c == '\t' || c == '\n' || c == '\r') out += ' ';
    else if (!isControl(u)) out += c;
  }
  const auto first = out.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  out.erase(0, first);
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// Keeps newline and tab but drops CR and other control characters, which XML 1.0 does not allow.
std::string xmlText(std::string_view s) {
  std::string out;
  for (char c : s) {
    const auto u = static_cast<unsigned char>(c);
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default:
        if (!isControl(u) || c == '\n' || c == '\t') out += c;
    }
  }
  return out;
}

}  // namespace

// The result of find_if is dereferenced unchecked; every Host enumerator has a row in kHosts.
const HostInfo& hostInfo(Host h) {
  return *std::find_if(kHosts.begin(), kHosts.end(), [h](const HostInfo& i) { return i.host == h; });
}

// Exact, case-sensitive match against the names in kHosts.
std::optional<Host> hostNamed(std::string_view name) {
  for (const HostInfo& i : kHosts)
    if (i.name == name) return i.host;
  return std::nullopt;
}

// For "/home/u/My Show.v2.lss": base "My Show.v2", slug "my-show-v2", result
// "lanternslide-my-show-v2". A dot at position 0 is not an extension, so ".hidden" gives
// "lanternslide-hidden". A leading run of other characters adds no "-" because slug is still
// empty.
std::optional<std::string> installedName(std::string_view saverFile) {
  const std::size_t slash = saverFile.find_last_of('/');
  std::string_view base = slash == std::string_view::npos ? saverFile : saverFile.substr(slash + 1);
  if (const auto dot = base.find_last_of('.'); dot != std::string_view::npos && dot > 0) base = base.substr(0, dot);
  std::string slug;
  for (char c : base) {
    const char l = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    if ((l >= 'a' && l <= 'z') || (l >= '0' && l <= '9')) slug += l;
    else if (!slug.empty() && slug.back() != '-') slug += '-';
  }
  while (!slug.empty() && slug.back() == '-') slug.pop_back();
  if (slug.empty()) return std::nullopt;
  if (!slug.starts_with("lanternslide-")) slug = "lanternslide-" + slug;
  // Not the name of one of our own programs.
  // (lanternslide-user-saver shares the hosts' folder with system-wide savers.)
  constexpr std::array<std::string_view, 5> kOurPrograms = {"lanternslide-pack", "lanternslide-fx",
                                                            "lanternslide-user-saver", "lanternslide-flashplayer",
                                                            "lanternslide-swfgen"};
  // "lanternslide-pack.lss" thus becomes "lanternslide-pack-saver".
  if (std::find(kOurPrograms.begin(), kOurPrograms.end(), slug) != kOurPrograms.end()) slug += "-saver";
  return slug;
}

// In User scope the list entry runs the copy by full path, and hackXml stays empty. When the
// launcher is present and the name has the prefix, the theme runs the launcher with the rest of
// the name: "lanternslide-beach" gives saverName "beach".
InstallLayout installLayout(InstallScope scope, const UserDirs& dirs, const std::string& name, bool userLauncher) {
  InstallLayout l;
  if (scope == InstallScope::User) {
    l.saver = dirs.dataHome + "/lanternslide/savers/" + name;
    l.programsFile = dirs.home + "/.xscreensaver";
    l.programsKey = kUserProgramsKey;
    l.command = l.saver;
    l.desktopFile = dirs.dataHome + "/applications/screensavers/" + name + ".desktop";
    l.icon = dirs.dataHome + "/lanternslide/savers/" + name + ".png";
    l.theme = {l.saver, {}};
    if (userLauncher && name.starts_with(kInstalledPrefix))
      l.theme = {std::string(kUserSaverLauncher), name.substr(kInstalledPrefix.size())};
    return l;
  }
  l.saver = std::string(kHackFolder) + "/" + name;
  l.programsFile = "/etc/X11/app-defaults/XScreenSaver";
  l.programsKey = kSystemProgramsKey;
  l.command = name;  // xscreensaver puts its hack folder on the PATH
  l.hackXml = "/usr/share/xscreensaver/config/" + name + ".xml";
  l.desktopFile = "/usr/share/applications/screensavers/" + name + ".desktop";
  l.icon = "/usr/share/pixmaps/" + name + ".png";
  l.theme = {l.saver, {}};
  return l;
}

std::optional<std::string> desktopEntry(std::string_view title, std::string_view name, const ThemeCommand& command,
                                        std::string_view icon) {
  // The Exec word: as it is when plain, else in double quotes with $ and `
  // escaped; % is doubled either way. Then the string escapes of the file.
  const std::string_view exec = command.program;
  const auto word = shellWord(exec);
  if (!word) return std::nullopt;
  std::string arguments = " --root";
  if (!command.saverName.empty()) {
    // The saver name must need no quoting, must not start with '-' (it would read as an option)
    // and must not hold '%', a field code in Exec.
    if (shellWord(command.saverName) != command.saverName || command.saverName.front() == '-' ||
        command.saverName.find('%') != std::string::npos)
      return std::nullopt;
    arguments = " " + command.saverName + arguments;
  }
  std::string quoted;
  for (char c : exec) {
    if (c == '$' || c == '`') quoted += '\\';
    quoted += c == '%' ? std::string("%%") : std::string(1, c);
  }
  // A single-quoted word from shellWord means the program needs quoting; the Exec form then uses
  // double quotes around the escaped text. desktopString doubles each backslash, so "a$b" ends up
  // as "a\\$b".
  if (word->front() == '\'') quoted = "\"" + quoted + "\"";
  std::string shown = desktopString(title);
  if (shown.empty()) shown = desktopString(name);
  std::string out =
      "[Desktop Entry]\n"
      "Type=Application\n"
      "Name=" + shown + "\n"
      "Comment=Slideshow screen saver\n"
      "Exec=" + desktopString(quoted) + arguments + "\n"
      "TryExec=" + desktopString(exec) + "\n";
  if (!icon.empty()) out += "Icon=" + desktopString(icon) + "\n";
  out +=
      "Categories=Screensaver;\n"
      "OnlyShowIn=MATE;XFCE;\n"
      "StartupNotify=false\n"
      "Terminal=false\n";
  return out;
}

// The label is the title, falling back to the name. Trailing newlines and spaces are cut from the
// about text, and an empty about text is replaced by a stock sentence.
std::string hackDescription(std::string_view name, std::string_view title, std::string_view about) {
  const std::string label = xmlText(title.empty() ? name : title);
  std::string text = xmlText(about);
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  if (text.empty()) text = "A slideshow made with lanternslide-pack.";
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n"
         "<screensaver name=\"" + xmlText(name) + "\" _label=\"" + label + "\">\n\n"
         "  <command arg=\"--root\"/>\n\n"
         "  <_description>\n" + text + "\n  </_description>\n"
         "</screensaver>\n";
}

}  // namespace lantern::pack
