/*
 * Tests the text and path functions the pack tool uses to install a saver for a screensaver host.
 * They cover editing the programs list of an xscreensaver resource file (withProgram,
 * withoutProgram, programsOf), quoting titles and paths, choosing installed names, and where each
 * install scope writes. Most tests feed literal texts and compare exact output. Two read a file
 * saved by xscreensaver's settings dialog to check entries wrapped over several lines. The edits
 * must round-trip: a second install changes nothing, and install then uninstall gives the original
 * text back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "HostLayout.h"
#include "XssPrograms.h"

namespace lantern::pack {
namespace {

// The fields read as enabled, the label before a colon, the quoted title and the command.
// kOurProgram is the command's program path alone, which programOf extracts and withoutProgram
// matches.
const XssProgram kOurs{true, {}, "My holidays", "/home/me/.local/share/lanternslide/savers/lanternslide-trip --root"};
constexpr const char* kOurProgram = "/home/me/.local/share/lanternslide/savers/lanternslide-trip";

// A list as xscreensaver's settings dialog writes it: the key, one entry a
// line, an empty line after the last, other resources around it.
constexpr const char* kWrittenByXscreensaver =
    "# XScreenSaver Preferences File\n"
    "timeout:\t0:10:00\n"
    "textProgram:\tfortune\n"
    "! programs: a comment, not the list\n"
    "programs:\t\t\t\t\t\t\t\t      \\\n"
    "\t\t\t\tmaze --root\t\t\t\t    \\n\\\n"
    "- GL: \t\t\t\tsuperquadrics --root\t\t\t    \\n\\\n"
    "  \"Qix (solid)\"  qix --root -solid\t\t\t    \\n\\\n"
    "\n"
    "pointerHysteresis:\t10\n";

// A new entry is written as two tabs, the quoted title, two spaces, the command, two spaces and
// "\n", continued with a backslash when more lines follow. A missing list is added after a blank
// line, and an entry that ended the list gains a continuation. An existing entry for our program
// is replaced where it stands and keeps its disabled mark.
TEST(XssPrograms, AddsAnEntryAndKeepsEveryOtherLine) {
  struct Case {
    const char* what;
    std::string before;
    std::string after;
  };
  const Case cases[] = {
      {"no file yet", "", "programs:\t\\\n\t\t\"My holidays\"  " + kOurs.command + "  \\n\n"},
      {"a file without the list", "timeout:\t0:05:00\n",
       "timeout:\t0:05:00\n\nprograms:\t\\\n\t\t\"My holidays\"  " + kOurs.command + "  \\n\n"},
      {"the list ends with an empty line", kWrittenByXscreensaver,
       std::string(kWrittenByXscreensaver)
           .insert(std::string(kWrittenByXscreensaver).find("\n\npointer") + 1,
                   "\t\t\"My holidays\"  " + kOurs.command + "  \\n\\\n")},
      {"the app-defaults form: the last entry ends the list",
       "*programs:\t\\\n\t\tmaze --root\t\\n\\\n\t\tqix --root\t\\n\n*other: 1\n",
       "*programs:\t\\\n\t\tmaze --root\t\\n\\\n\t\tqix --root\t\\n\\\n\t\t\"My holidays\"  " + kOurs.command +
           "  \\n\n*other: 1\n"},
      {"an empty value", "programs:\n", "programs:\t\\\n\t\t\"My holidays\"  " + kOurs.command + "  \\n\n"},
      {"one entry on the key line", "programs: maze -root\n",
       "programs: maze -root \\n\\\n\t\t\"My holidays\"  " + kOurs.command + "  \\n\n"},
      {"an entry without its separator before the empty line", "programs: \\\n  maze -root \\\n\nx: 1\n",
       "programs: \\\n  maze -root \\n\\\n\t\t\"My holidays\"  " + kOurs.command + "  \\n\\\n\nx: 1\n"},
      {"the file ends inside the list", "programs: \\\n  maze -root \\n\\",
       "programs: \\\n  maze -root \\n\\\n\t\t\"My holidays\"  " + kOurs.command + "  \\n\n"},
      {"our entry is there, disabled by the user: replaced in place, still disabled",
       "programs: \\\n  - \"Old title\" " + kOurs.command + " \\n\\\n  maze -root \\n\n",
       "programs: \\\n  - \"My holidays\"  " + kOurs.command + " \\n\\\n  maze -root \\n\n"},
  };
  for (const Case& c : cases) {
    const std::string got = withProgram(c.before, kOurs, kUserProgramsKey);
    EXPECT_EQ(got, c.after) << c.what;
    // The list holds what it held, and ours once, last unless it was there.
    const std::vector<XssProgram> listed = programsOf(got);
    ASSERT_FALSE(listed.empty()) << c.what;
    // programOf reduces each command to its program path, so exactly one entry must be ours,
    // whatever the case started with.
    EXPECT_EQ(std::count_if(listed.begin(), listed.end(),
                            [](const XssProgram& p) { return programOf(p.command) == kOurProgram; }),
              1)
        << c.what;
    // withProgram on its own output must return the same text.
    EXPECT_EQ(withProgram(got, kOurs, kUserProgramsKey), got) << c.what << ": a second install changes nothing";
  }
}

// A leading "- " marks an entry disabled, "GL:" fills the label, and a quoted word fills the
// title. A '!' comment line and a key inside another resource's continued value are not read as
// the list.
TEST(XssPrograms, ReadsTheEntries) {
  const std::vector<XssProgram> want = {
      {true, "", "", "maze --root"},
      {false, "GL", "", "superquadrics --root"},
      {true, "", "Qix (solid)", "qix --root -solid"},
  };
  EXPECT_EQ(programsOf(kWrittenByXscreensaver), want);
  EXPECT_TRUE(programsOf("textProgram: fortune\n! programs: x\n").empty());
  // A programs key inside another resource's continued value is not the list.
  EXPECT_TRUE(programsOf("textLiteral: a \\\nprograms: maze\n").empty());
}

TEST(XssPrograms, RemovesExactlyOurEntries) {
  // Install then uninstall gives the file back.
  for (const std::string& before : {std::string(kWrittenByXscreensaver),
                                   std::string("*programs:\t\\\n\t\tmaze --root\t\\n\\\n\t\tqix --root\t\\n\n"),
                                   std::string("programs:\n")}) {
    // withoutProgram gives nullopt when nothing was removed, so has_value is asserted before
    // comparing.
    const auto after = withoutProgram(withProgram(before, kOurs, kUserProgramsKey), kOurProgram);
    ASSERT_TRUE(after.has_value());
    EXPECT_EQ(*after, before);
  }
  struct Case {
    const char* what;
    std::string before;
    std::optional<std::string> after;
  };
  const std::string ours = std::string(kOurProgram) + " --root";
  // Removing the last entry makes the one before end the list. On the key line the value becomes a
  // tab and continuation. Every entry for our program goes, disabled or not. Our path as another
  // program's argument, a different path, or no list give nullopt.
  const Case cases[] = {
      {"the last entry: the one before ends the list", "programs: \\\n  maze \\n\\\n  " + ours + " \\n\nx: 1\n",
       "programs: \\\n  maze \\n\nx: 1\n"},
      {"on the key line", "programs: " + ours + " \\n\\\n  maze \\n\n", "programs:\t\\\n  maze \\n\n"},
      {"twice, the second at the end", "programs: \\\n  " + ours + " \\n\\\n  maze \\n\\\n  - " + ours + " \\n\n",
       "programs: \\\n  maze \\n\n"},
      {"our path as another program's argument stays", "programs: \\\n  show " + ours + " \\n\n", std::nullopt},
      {"quoted, for a folder with a space", "programs: \\\n  \"T\" '/home/a b/lanternslide-trip' --root \\n\n",
       std::nullopt},
      {"no list", "timeout: 1\n", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(withoutProgram(c.before, kOurProgram), c.after) << c.what;
  // A single-quoted path with a space is matched after unquoting.
  EXPECT_EQ(withoutProgram("programs: \\\n  \"T\" '/home/a b/x' --root \\n\\\n  maze \\n\n", "/home/a b/x"),
            "programs: \\\n  maze \\n\n");
  // The settings dialog wraps a long path at its space, inside the quotes.
  EXPECT_EQ(withoutProgram("programs: \\\n  \"T\"\t\t\\\n\t\t  '/home/a\t\t \\\n\t\t  b/x'  \\\n  --root \\n\\\n"
                           "  maze \\n\n",
                           "/home/a b/x"),
            "programs: \\\n  maze \\n\n");
}

// ~/.xscreensaver as xscreensaver-settings 6.06 saved it after an install of
// two savers (one of them disabled by the user, in a folder with a space):
// each of ours is wrapped over three lines, name, path and argument.
std::string savedBySettingsDialog() {
  // The test data file is read whole; a missing file gives an empty string, which the tests assert
  // against.
  std::ifstream in(LS_PACK_TEST_DATA "/xscreensaver-settings-6.06.txt");
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
constexpr const char* kHolidays = "/tmp/xss/home/.local/share/lanternslide/savers/lanternslide-my-holidays";
constexpr const char* kSummer = "/tmp/xss/x y/lanternslide-summer-trip";

TEST(XssPrograms, ReadsTheListTheSettingsDialogWrote) {
  const std::string file = savedBySettingsDialog();
  ASSERT_FALSE(file.empty());
  const std::vector<XssProgram> listed = programsOf(file);
  // Over 200 entries shows parsing went past the wrapped entries to the end of the list.
  ASSERT_GT(listed.size(), 200u);
  EXPECT_EQ(listed[0], (XssProgram{true, "", "", "maze --root"}));
  EXPECT_EQ(listed[1], (XssProgram{true, "", "My holidays", std::string(kHolidays) + " --root"}));
  EXPECT_EQ(listed[2], (XssProgram{false, "GL", "", "superquadrics --root"}));
  EXPECT_EQ(listed[3], (XssProgram{false, "", "Summer trip, by the sea in the south of France",
                                   "'" + std::string(kSummer) + "' --root"}));
  EXPECT_EQ(listed.back(), (XssProgram{false, "GL", "", "squirtorus --root"}));
}

TEST(XssPrograms, EditsEntriesTheSettingsDialogWrapped) {
  const std::string file = savedBySettingsDialog();
  // Builds the expected list: the parsed original, in order, minus every entry whose program path
  // is the one removed.
  const auto without = [](const std::string& text, const char* program) {
    std::vector<XssProgram> rest = programsOf(text);
    rest.erase(std::remove_if(rest.begin(), rest.end(), [&](const XssProgram& p) { return programOf(p.command) == program; }),
               rest.end());
    return rest;
  };
  for (const char* program : {kHolidays, kSummer}) {
    const auto after = withoutProgram(file, program);
    ASSERT_TRUE(after.has_value()) << program;
    // Every line of the entry goes, nothing else: no "--root" left over as an
    // entry of its own, no name without a command.
    EXPECT_EQ(programsOf(*after), without(file, program)) << program;
    EXPECT_EQ(after->find(program), std::string::npos) << program;
    // Each of the two wrapped entries spans three lines, so removing one must drop exactly three
    // newlines.
    EXPECT_EQ(std::count(after->begin(), after->end(), '\n'), std::count(file.begin(), file.end(), '\n') - 3)
        << program;
  }
  // Installed again: the wrapped entry becomes one line, still disabled.
  XssProgram summer{true, "", "Summer trip", "'" + std::string(kSummer) + "' --root"};
  // Reinstalling summer, enabled, over the disabled wrapped entry keeps the list's size and
  // position 3 (checked with enabled false) and joins its three lines into one, so two fewer
  // newlines.
  const std::string again = withProgram(file, summer, kUserProgramsKey);
  std::vector<XssProgram> listed = programsOf(again);
  ASSERT_EQ(listed.size(), programsOf(file).size());
  summer.enabled = false;
  EXPECT_EQ(listed[3], summer);
  EXPECT_EQ(std::count(again.begin(), again.end(), '\n'), std::count(file.begin(), file.end(), '\n') - 2);
  EXPECT_NE(again.find("- \"Summer trip\"  '/tmp/xss/x y/lanternslide-summer-trip' --root\t\t\t\t    \\n\\\n"),
            std::string::npos);
}

TEST(XssPrograms, TitlesAndPathsCannotBreakTheEntry) {
  // Quotes and backslashes are dropped and whitespace at both ends is trimmed, while inner spaces
  // stay ("best  trip" keeps the backslash's two sides) and non-ASCII letters are kept.
  EXPECT_EQ(safePrettyName("  My \"best\" \\ trip\n\t "), "My best  trip");
  EXPECT_EQ(safePrettyName("Été à Noël"), "Été à Noël");
  struct Case { const char* path; std::optional<std::string> word; };
  const Case cases[] = {
      {"/home/me/.local/share/lanternslide/savers/lanternslide-x", "/home/me/.local/share/lanternslide/savers/lanternslide-x"},
      {"/home/Jo Smith/x", "'/home/Jo Smith/x'"},
      {"/home/$(rm -rf ~)/x", "'/home/$(rm -rf ~)/x'"},
      {"/home/it's/x", std::nullopt},
      {"/home/a\\nb/x", std::nullopt},
      {"/home/a\nb/x", std::nullopt},
      {"", std::nullopt},
  };
  // A plain path stays bare. A path with spaces or shell syntax such as $( is wrapped in single
  // quotes so the shell reads it literally. An empty path, or one with a single quote, backslash
  // or newline, gives nullopt.
  for (const Case& c : cases) EXPECT_EQ(shellWord(c.path), c.word) << c.path;
}

TEST(HostLayout, InstalledNames) {
  struct Case { const char* file; std::optional<std::string> name; };
  const Case cases[] = {
      {"my-saver", "lanternslide-my-saver"},
      {"/tmp/build/My Holidays 2024.scr", "lanternslide-my-holidays-2024"},
      {"lanternslide-demo", "lanternslide-demo"},
      {"LanternSlide", "lanternslide-lanternslide"},
      {"pack", "lanternslide-pack-saver"},
      {"lanternslide-fx", "lanternslide-fx-saver"},
      {"User Saver", "lanternslide-user-saver-saver"},
      {"lanternslide-flashplayer", "lanternslide-flashplayer-saver"},
      {"../x/__trip__", "lanternslide-trip"},
      {"été", "lanternslide-t"},
      {".hidden", "lanternslide-hidden"},
      {"---", std::nullopt},
      {"/tmp/", std::nullopt},
  };
  // From the cases: the folder and a trailing .scr are dropped, the rest is lowercased, and runs
  // of other characters become '-' with ends trimmed. lanternslide- is added unless already there.
  // The names lanternslide-pack, -fx, -user-saver and -flashplayer get -saver appended. Nothing
  // left gives nullopt.
  for (const Case& c : cases) EXPECT_EQ(installedName(c.file), c.name) << c.file;
}

TEST(HostLayout, WhereEachScopeWrites) {
  const UserDirs dirs{"/home/me", "/home/me/.local/share"};
  const InstallLayout user = installLayout(InstallScope::User, dirs, "lanternslide-trip", false);
  EXPECT_EQ(user.saver, "/home/me/.local/share/lanternslide/savers/lanternslide-trip");
  EXPECT_EQ(user.programsFile, "/home/me/.xscreensaver");
  EXPECT_EQ(user.programsKey, kUserProgramsKey);
  // In user scope the command is the saver's full path and no hack XML is written; system scope
  // uses the bare name and writes the XML.
  EXPECT_EQ(user.command, user.saver);
  EXPECT_TRUE(user.hackXml.empty());
  EXPECT_EQ(user.desktopFile, "/home/me/.local/share/applications/screensavers/lanternslide-trip.desktop");
  EXPECT_EQ(user.icon, "/home/me/.local/share/lanternslide/savers/lanternslide-trip.png");
  EXPECT_EQ(user.theme.program, user.saver);
  EXPECT_EQ(user.theme.saverName, "");
  // With the launcher installed, the hosts run the user's copy through it.
  const InstallLayout launched = installLayout(InstallScope::User, dirs, "lanternslide-trip", true);
  EXPECT_EQ(launched.theme.program, "/usr/libexec/xscreensaver/lanternslide-user-saver");
  EXPECT_EQ(launched.theme.saverName, "trip");
  EXPECT_EQ(launched.saver, user.saver);
  EXPECT_EQ(launched.command, user.command);

  const InstallLayout system = installLayout(InstallScope::System, dirs, "lanternslide-trip", true);
  EXPECT_EQ(system.saver, "/usr/libexec/xscreensaver/lanternslide-trip");
  EXPECT_EQ(system.programsFile, "/etc/X11/app-defaults/XScreenSaver");
  EXPECT_EQ(system.programsKey, kSystemProgramsKey);
  EXPECT_EQ(system.command, "lanternslide-trip");
  EXPECT_EQ(system.hackXml, "/usr/share/xscreensaver/config/lanternslide-trip.xml");
  EXPECT_EQ(system.desktopFile, "/usr/share/applications/screensavers/lanternslide-trip.desktop");
  EXPECT_EQ(system.icon, "/usr/share/pixmaps/lanternslide-trip.png");
  EXPECT_EQ(system.theme.program, system.saver);
  EXPECT_EQ(system.theme.saverName, "");

  // Every kHosts entry must round-trip through hostNamed, and an unknown host name gives nullopt.
  for (const HostInfo& h : kHosts) EXPECT_EQ(hostNamed(h.name), h.host);
  EXPECT_FALSE(hostNamed("gnome-screensaver").has_value());
  EXPECT_TRUE(hostInfo(Host::XScreenSaver).runsFromHome);
  EXPECT_FALSE(hostInfo(Host::MateScreensaver).runsFromHome);
}

TEST(HostLayout, DesktopEntryAndDescriptionQuoteTheTitle) {
  const ThemeCommand hack{"/usr/libexec/xscreensaver/lanternslide-trip", {}};
  // The title is trimmed, its newline becomes a space, and the backslash is doubled as desktop
  // entries escape it; Exec adds --root, and TryExec names the program alone.
  const std::string entry = *desktopEntry("  Trip \\ to\nthe sea ", "lanternslide-trip", hack, "/usr/share/pixmaps/x.png");
  EXPECT_NE(entry.find("\nName=Trip \\\\ to the sea\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("\nExec=/usr/libexec/xscreensaver/lanternslide-trip --root\n"), std::string::npos);
  EXPECT_NE(entry.find("\nTryExec=/usr/libexec/xscreensaver/lanternslide-trip\n"), std::string::npos);
  EXPECT_NE(entry.find("\nIcon=/usr/share/pixmaps/x.png\n"), std::string::npos);
  EXPECT_NE(entry.find("\nCategories=Screensaver;\n"), std::string::npos);
  // No title: the installed name; no preview: no icon line.
  const std::string bare = *desktopEntry("", "lanternslide-trip", hack, "");
  EXPECT_NE(bare.find("\nName=lanternslide-trip\n"), std::string::npos) << bare;
  EXPECT_EQ(bare.find("Icon="), std::string::npos);
  // Through the user's launcher: the saver's name before --root.
  const ThemeCommand launcher{"/usr/libexec/xscreensaver/lanternslide-user-saver", "trip"};
  const std::string user = *desktopEntry("", "lanternslide-trip", launcher, "");
  EXPECT_NE(user.find("\nName=lanternslide-trip\n"), std::string::npos) << user;
  EXPECT_NE(user.find("\nExec=/usr/libexec/xscreensaver/lanternslide-user-saver trip --root\n"), std::string::npos);
  EXPECT_NE(user.find("\nTryExec=/usr/libexec/xscreensaver/lanternslide-user-saver\n"), std::string::npos);
  // A saver name with a space, '%', a quote or a leading '-' makes desktopEntry return nullopt.
  for (const char* name : {"a b", "a%b", "it's", "-x"})
    EXPECT_FALSE(desktopEntry("T", "n", {launcher.program, name}, "").has_value()) << name;
  // A user's folder with reserved characters: quoted as the format asks.
  struct Case { const char* exec; const char* line; };
  // A path with a space goes in double quotes, '$' and '`' inside get a backslash that is itself
  // escaped again, and '%' is doubled.
  const Case cases[] = {
      {"/home/Jo Smith/.local/share/lanternslide/savers/x", "\nExec=\"/home/Jo Smith/.local/share/lanternslide/savers/x\" --root\n"},
      {"/home/a$b`c/x", "\nExec=\"/home/a\\\\$b\\\\`c/x\" --root\n"},
      {"/home/100%/x", "\nExec=/home/100%%/x --root\n"},
  };
  for (const Case& c : cases)
    EXPECT_NE(desktopEntry("T", "n", {c.exec, {}}, "")->find(c.line), std::string::npos) << c.exec;
  EXPECT_FALSE(desktopEntry("T", "n", {"/home/it's/x", {}}, "").has_value());

  // The label is XML-escaped, and the description loses the control byte but keeps its newline.
  const std::string xml = hackDescription("lanternslide-trip", "Sun & <sea> \"2\"", "Line one\x01\nLine two");
  EXPECT_NE(xml.find("<screensaver name=\"lanternslide-trip\" _label=\"Sun &amp; &lt;sea&gt; &quot;2&quot;\">"),
            std::string::npos)
      << xml;
  EXPECT_NE(xml.find("<command arg=\"--root\"/>"), std::string::npos);
  EXPECT_NE(xml.find("Line one\nLine two"), std::string::npos);
}

}  // namespace
}  // namespace lantern::pack
