/*
 * Checks how a wallpaper method is chosen and which program calls each method makes.
 * chooseWallpaperMethod gets a DesktopFacts holding the session's desktop list, a predicate that
 * says whether a program is installed, and whether X11 is present. wallpaperCalls and xfceCalls
 * then turn a method, a file and a layout into argv lists, quoting the file through gvariantString
 * or fileUri.
 */
#include <gtest/gtest.h>

#include <set>

#include "wallpaper/DesktopCommands.h"

namespace lantern {
namespace {

using M = WallpaperMethod;

TEST(DesktopWallpaper, TheSessionPicksTheWay) {
  // all has every program; noPlasmaTool lacks plasma-apply-wallpaperimage, xfconf-query and
  // xwallpaper; none has nothing.
  const std::set<std::string_view> all = {"gsettings", "xfconf-query", "plasma-apply-wallpaperimage",
                                          "dbus-send", "xwallpaper", "feh"};
  const std::set<std::string_view> noPlasmaTool = {"gsettings", "dbus-send", "feh"};
  const std::set<std::string_view> none;
  struct Case {
    const char* desktop;
    const std::set<std::string_view>* installed;
    bool x11;
    WallpaperMethod method;
  };
  // The desktop strings are colon-separated lists in the form of XDG_CURRENT_DESKTOP, matched
  // without regard to letter case ("xfce"). With no usable desktop entry, X11 decides: feh if
  // installed, else RootWindow, and without X11 the result is None.
  const Case cases[] = {
      {"GNOME", &all, true, M::Gnome},
      {"ubuntu:GNOME", &all, false, M::Gnome},
      {"Budgie:GNOME", &all, true, M::Gnome},
      {"GNOME-Classic:GNOME", &all, true, M::Gnome},
      {"Unity", &all, true, M::Gnome},
      {"MATE", &all, true, M::Mate},
      {"X-Cinnamon", &all, true, M::Cinnamon},
      {"XFCE", &all, true, M::Xfce},
      {"xfce", &all, true, M::Xfce},
      {"KDE", &all, true, M::PlasmaApply},
      {"KDE", &noPlasmaTool, false, M::PlasmaScript},
      // The first known entry of the list decides.
      {"Pantheon:MATE:GNOME", &all, true, M::Mate},
      // A known desktop whose program is missing gives way to the next entry,
      // then to the X11 ways.
      {"XFCE:GNOME", &noPlasmaTool, true, M::Gnome},
      {"GNOME", &none, true, M::RootWindow},
      {"", &all, true, M::Feh},
      {"LXQt", &noPlasmaTool, true, M::Feh},
      {"i3", &none, true, M::RootWindow},
      {"sway", &all, false, M::None},
      {"", &none, false, M::None},
      {"::", &none, true, M::RootWindow},
  };
  for (const Case& c : cases) {
    // The predicate answers from this row's program set; it captures c by reference and is used
    // only inside this iteration.
    const DesktopFacts facts{c.desktop, [&](std::string_view p) { return c.installed->count(p) > 0; }, c.x11};
    EXPECT_EQ(chooseWallpaperMethod(facts), c.method) << "XDG_CURRENT_DESKTOP=" << c.desktop;
  }
}

TEST(DesktopWallpaper, TextsForGsettingsAndUris) {
  EXPECT_EQ(gvariantString("/home/a/b.bmp"), "'/home/a/b.bmp'");
  EXPECT_EQ(gvariantString("it's a \\ path\n"), "'it\\'s a \\\\ path\\u000a'");
  // fileUri keeps the slashes but percent-encodes spaces, quotes, #, ?, % and each UTF-8 byte, so
  // é becomes %C3%A9.
  EXPECT_EQ(fileUri("/home/ann/.local/share/lanternslide/Screen Saver Wallpaper.bmp"),
            "file:///home/ann/.local/share/lanternslide/Screen%20Saver%20Wallpaper.bmp");
  EXPECT_EQ(fileUri("/d/it's \"#?%\xC3\xA9"), "file:///d/it%27s%20%22%23%3F%25%C3%A9");
}

TEST(DesktopWallpaper, CallsOfEachDesktop) {
  const std::filesystem::path file = "/home/ann/data/Screen Saver Wallpaper.bmp";
  const std::string uri = "'file:///home/ann/data/Screen%20Saver%20Wallpaper.bmp'";
  // Each ProgramCall holds an argv and a second field that only the picture-uri-dark call sets to
  // true. GNOME and Cinnamon get the file as a quoted URI, MATE as a quoted path.
  const std::vector<ProgramCall> gnome = {
      {{"gsettings", "set", "org.gnome.desktop.background", "picture-options", "'centered'"}},
      {{"gsettings", "set", "org.gnome.desktop.background", "picture-uri", uri}},
      {{"gsettings", "set", "org.gnome.desktop.background", "picture-uri-dark", uri}, true},
  };
  // Centred gives GNOME the option 'centered' and Stretched gives MATE 'stretched'.
  EXPECT_EQ(wallpaperCalls(M::Gnome, file, WallpaperLayout::Centred), gnome);
  const std::vector<ProgramCall> mate = {
      {{"gsettings", "set", "org.mate.background", "picture-options", "'stretched'"}},
      {{"gsettings", "set", "org.mate.background", "picture-filename", "'" + file.string() + "'"}},
  };
  EXPECT_EQ(wallpaperCalls(M::Mate, file, WallpaperLayout::Stretched), mate);
  EXPECT_EQ(wallpaperCalls(M::Cinnamon, file, WallpaperLayout::Centred)[1].argv,
            (std::vector<std::string>{"gsettings", "set", "org.cinnamon.desktop.background", "picture-uri", uri}));
  EXPECT_EQ(wallpaperCalls(M::Feh, file, WallpaperLayout::Centred)[0].argv,
            (std::vector<std::string>{"feh", "--bg-center", file.string()}));

  // The scripting call carries the address as a string literal of its own.
  const std::vector<ProgramCall> plasma = wallpaperCalls(M::PlasmaScript, "/x/a\"b\\c.bmp", WallpaperLayout::Stretched);
  ASSERT_EQ(plasma.size(), 1u);
  const std::string& script = plasma[0].argv.back();
  // rfind with start 0 tests for a prefix: the last argument must begin with "string:".
  EXPECT_EQ(script.rfind("string:", 0), 0u);
  EXPECT_NE(script.find("d.writeConfig(\"Image\", \"file:///x/a%22b%5Cc.bmp\");"), std::string::npos) << script;
  EXPECT_NE(script.find("d.writeConfig(\"FillMode\", 0);"), std::string::npos) << script;
}

TEST(DesktopWallpaper, XfceSetsEveryBackdropItLists) {
  // Only keys ending exactly in /last-image count; the color-style, image-path, last-image-extra
  // and desktop-icons lines are skipped, and the backdrops keep their listing order.
  const std::string listed =
      "/backdrop/screen0/monitorVirtual-1/workspace0/color-style\n"
      "/backdrop/screen0/monitorVirtual-1/workspace0/last-image\n"
      "/backdrop/screen0/monitorVirtual-1/workspace1/last-image\n"
      "/backdrop/screen0/monitor0/image-path\n"
      "/backdrop/screen0/monitorHDMI-2/workspace0/last-image-extra\n"
      "/desktop-icons/style\n"
      "/backdrop/screen0/monitorHDMI-2/workspace0/last-image";
  const auto calls = xfceCalls(listed, "/d/w.bmp", WallpaperLayout::Centred);
  const std::vector<std::string> props = {"/backdrop/screen0/monitorVirtual-1/workspace0",
                                          "/backdrop/screen0/monitorVirtual-1/workspace1",
                                          "/backdrop/screen0/monitorHDMI-2/workspace0"};
  // Each backdrop gives two calls: last-image set to the file, then image-style created with -n as
  // an int, 1 for centred or 3 for stretched.
  ASSERT_EQ(calls.size(), 2 * props.size());
  for (std::size_t i = 0; i < props.size(); ++i) {
    EXPECT_EQ(calls[2 * i].argv, (std::vector<std::string>{"xfconf-query", "-c", "xfce4-desktop", "-p",
                                                           props[i] + "/last-image", "-s", "/d/w.bmp"}));
    EXPECT_EQ(calls[2 * i + 1].argv, (std::vector<std::string>{"xfconf-query", "-c", "xfce4-desktop", "-p",
                                                               props[i] + "/image-style", "-n", "-t", "int", "-s", "1"}));
  }
  EXPECT_EQ(xfceCalls(listed, "/d/w.bmp", WallpaperLayout::Stretched)[1].argv.back(), "3");
  // An empty listing gives no calls at all.
  EXPECT_TRUE(xfceCalls("", "/d/w.bmp", WallpaperLayout::Centred).empty());
}

}  // namespace
}  // namespace lantern
