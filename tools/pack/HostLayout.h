#pragma once
// Where the screen saver hosts of a Debian 12 desktop look for savers, and
// what `lanternslide-pack --install` writes for each of them.
//
//   xscreensaver       its programs list: ~/.xscreensaver merged with the
//                      "*programs" of /etc/X11/app-defaults/XScreenSaver;
//                      bare commands run from /usr/libexec/xscreensaver;
//                      its settings dialog reads the hack's description from
//                      /usr/share/xscreensaver/config/NAME.xml
//   mate-screensaver   .desktop files of category Screensaver under
//   xfce4-screensaver  $XDG_DATA_HOME/applications and every
//                      $XDG_DATA_DIRS/applications (screensavers/NAME.desktop
//                      is the theme "screensavers-NAME"), read through their
//                      menu file (mate-screensavers.menu). Both list a theme
//                      from the user's folder, but run its Exec only when the
//                      program lies in one of their own folders
//                      (/usr/libexec/mate-screensaver, /usr/libexec/xscreensaver,
//                      /usr/lib/xscreensaver): a saver in a home folder is
//                      listed but not started. A user's theme therefore
//                      runs the saver through lanternslide-user-saver, a
//                      launcher in /usr/libexec/xscreensaver, when it is
//                      installed there (PREFIX=/usr, the Debian package).
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lantern::pack {

enum class Host { XScreenSaver, MateScreensaver, Xfce4Screensaver };
enum class InstallScope { User, System };

struct HostInfo {
  Host host;
  std::string_view name;                    // as the user types it in --hosts
  std::array<std::string_view, 2> signs;    // files that show it is installed
  bool runsFromHome;                        // runs a saver from a home folder
};

inline constexpr std::array<HostInfo, 3> kHosts = {{
    {Host::XScreenSaver, "xscreensaver", {"/usr/bin/xscreensaver", "/usr/share/xscreensaver/config"}, true},
    {Host::MateScreensaver, "mate-screensaver",
     {"/usr/bin/mate-screensaver", "/etc/xdg/menus/mate-screensavers.menu"}, false},
    {Host::Xfce4Screensaver, "xfce4-screensaver",
     {"/usr/bin/xfce4-screensaver", "/etc/xdg/menus/xfce4-screensavers.menu"}, false},
}};

[[nodiscard]] const HostInfo& hostInfo(Host h);
[[nodiscard]] std::optional<Host> hostNamed(std::string_view name);

// The installed name of a saver file: "lanternslide-" and its file name
// without extension, lower case, every run of other characters than a-z
// and 0-9 made one "-" (no second "lanternslide-"; never the name of one
// of our programs). nullopt when nothing is left.
[[nodiscard]] std::optional<std::string> installedName(std::string_view saverFile);

// The launcher that runs a user's own saver for the hosts that start only
// programs of their own folders (tools/launch).
inline constexpr std::string_view kUserSaverLauncher = "/usr/libexec/xscreensaver/lanternslide-user-saver";
// The prefix of every installed name; the launcher is given the rest.
inline constexpr std::string_view kInstalledPrefix = "lanternslide-";

// How mate-screensaver and xfce4-screensaver start the saver: program,
// then the launcher's saver name (when program is the launcher), then --root.
struct ThemeCommand {
  std::string program;
  std::string saverName;
};

struct UserDirs {
  std::string home;
  std::string dataHome;  // $XDG_DATA_HOME, else HOME/.local/share
};

// Final paths (a staging folder is put in front when the files are written).
struct InstallLayout {
  std::string saver;          // the copy the hosts run
  std::string programsFile;   // the xscreensaver resource file with the list
  std::string_view programsKey;
  std::string command;        // the program word of the list entry
  std::string hackXml;        // System: xscreensaver's description
  std::string desktopFile;    // mate-screensaver, xfce4-screensaver
  std::string icon;           // the preview picture as PNG
  ThemeCommand theme;         // the Exec of the .desktop file
};

// userLauncher: kUserSaverLauncher is installed (a user's theme runs through it).
[[nodiscard]] InstallLayout installLayout(InstallScope scope, const UserDirs& dirs, const std::string& name,
                                          bool userLauncher);

// The .desktop file that mate-screensaver and xfce4-screensaver list, named
// title (else name). The program is quoted as the desktop entry format asks
// when it holds a space or another reserved character; nullopt for a path
// it cannot name (a quote, a backslash, a control character) or a saver
// name that is not one plain word.
[[nodiscard]] std::optional<std::string> desktopEntry(std::string_view title, std::string_view name,
                                                     const ThemeCommand& command, std::string_view icon);

// xscreensaver's description of the hack, for its settings dialog.
[[nodiscard]] std::string hackDescription(std::string_view name, std::string_view title, std::string_view about);

}  // namespace lantern::pack
