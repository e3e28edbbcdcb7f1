/*
 * Tests the user-saver launcher at three levels: plain checks on names, folders and stat results,
 * opening savers from a real scratch folder, and running the built launcher through a shell.
 * nameProblem, saversFolder and statusProblem are driven by tables of cases. openSaver is checked
 * against a SaversFolder fixture that copies /bin/sh in as a saver. The last two tests run the
 * binary named by LS_USER_SAVER and look at its exit status and output. Throughout, an empty
 * problem text means accepted; otherwise only a fragment of the message is matched, and some cases
 * change when the test runs as root.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include "ScratchFolder.h"
#include "UserSaver.h"

namespace lantern::launch {
namespace {

namespace fs = std::filesystem;
using lantern::testing::ScratchFolder;

// The table shows which names nameProblem accepts: letters, digits, '-', '_' and '.' pass. Empty
// and dot-only names, any '/', a leading '-', whitespace, control bytes, non-ASCII bytes and a
// 300-character name are refused.
TEST(UserSaver, NamesThatCanNameASaver) {
  struct Case {
    std::string name;
    bool good;
  };
  const Case cases[] = {
      {"garden", true},
      {"my-holidays-2024", true},
      {"Trip_2.x", true},
      {"", false},
      {".", false},
      {"..", false},
      {"../savers/lanternslide-garden", false},
      {"a/b", false},
      {"/etc/passwd", false},
      {"-garden", false},
      {"--root", false},
      {"two words", false},
      {"tab\there", false},
      {"line\nbreak", false},
      {"\x7f", false},
      {"\xc3\xa9t\xc3\xa9", false},
      {std::string(300, 'a'), false},
  };
  // nameProblem returns an empty text for an accepted name, so empty() is compared with the
  // expected verdict; the name is streamed so a failure says which case it was.
  for (const Case& c : cases) EXPECT_EQ(nameProblem(c.name).empty(), c.good) << c.name;
}

// saversFolder takes the home folder, then the data folder. An absolute data folder wins and gets
// lanternslide/savers appended. A null, empty or relative one falls back to home plus
// .local/share. With no usable base the result is empty, e.g. empty home with relative "x".
TEST(UserSaver, FolderOfTheUsersSavers) {
  EXPECT_EQ(saversFolder("/home/me", nullptr), "/home/me/.local/share/lanternslide/savers");
  EXPECT_EQ(saversFolder("/home/me", ""), "/home/me/.local/share/lanternslide/savers");
  EXPECT_EQ(saversFolder("/home/me", "/data/me"), "/data/me/lanternslide/savers");
  EXPECT_EQ(saversFolder("/home/me", "relative/data"), "/home/me/.local/share/lanternslide/savers");
  EXPECT_EQ(saversFolder(nullptr, "/data/me"), "/data/me/lanternslide/savers");
  EXPECT_EQ(saversFolder(nullptr, nullptr), "");
  EXPECT_EQ(saversFolder("", "x"), "");
}

// Only st_mode and st_uid of each hand-filled stat are set, so nothing on disk is needed. The
// owner must be the caller (1000), group or other write bits refuse, and the type must match what
// is asked for, a regular file or a folder.
TEST(UserSaver, OwnerAndModeOfTheFileAndFolder) {
  struct Case {
    const char* what;
    mode_t mode;
    uid_t owner;
    bool folder;
    const char* problem;  // empty: may run
  };
  const uid_t me = 1000;
  const Case cases[] = {
      {"the user's saver", S_IFREG | 0755, me, false, ""},
      {"read-only to the user", S_IFREG | 0500, me, false, ""},
      {"someone else's", S_IFREG | 0755, 0, false, "not owned"},
      {"group-writable", S_IFREG | 0775, me, false, "writable by others"},
      {"writable by all", S_IFREG | 0757, me, false, "writable by others"},
      {"a folder where a file is wanted", S_IFDIR | 0755, me, false, "not a regular file"},
      {"a link", S_IFLNK | 0777, me, false, "not a regular file"},
      {"a device", S_IFCHR | 0600, me, false, "not a regular file"},
      {"the user's folder", S_IFDIR | 0755, me, true, ""},
      {"a folder writable by all", S_IFDIR | 01777, me, true, "writable by others"},
      {"someone else's folder", S_IFDIR | 0755, 0, true, "not owned"},
      {"a file where a folder is wanted", S_IFREG | 0755, me, true, "not a folder"},
  };
  for (const Case& c : cases) {
    struct stat st{};
    st.st_mode = c.mode;
    st.st_uid = c.owner;
    const std::string problem = statusProblem(st, me, c.folder);
    // An empty expected problem needs an empty result; otherwise find() only requires the fragment
    // somewhere in the message.
    if (*c.problem == '\0') EXPECT_EQ(problem, "") << c.what;
    else EXPECT_NE(problem.find(c.problem), std::string::npos) << c.what << ": " << problem;
  }
}

// A savers folder on disk with one good saver (a copy of a real program).
struct SaversFolder {
  ScratchFolder scratch{"user-saver"};
  // data is passed as XDG_DATA_HOME in the run tests, and folder is data/lanternslide/savers, the
  // path saversFolder builds from it.
  fs::path data = scratch.path() / "data";
  fs::path folder = data / "lanternslide" / "savers";

  SaversFolder() {
    fs::create_directories(folder);
    // Both modes are set to 0755 explicitly, so the write-by-others check on folders passes
    // whatever the umask left.
    fs::permissions(scratch.path(), fs::perms(0755));
    fs::permissions(folder, fs::perms(0755));
    // Every fixture starts with lanternslide-good at 0755, the one saver the tests expect to open
    // and run.
    add("good", fs::perms(0755));
  }
  // Copies a program (/bin/sh by default) in as lanternslide-<name>, overwriting an earlier copy,
  // then sets its mode. It returns the path so a caller can change the owner.
  fs::path add(const std::string& name, fs::perms mode, const char* program = "/bin/sh") const {
    const fs::path p = folder / ("lanternslide-" + name);
    fs::copy_file(program, p, fs::copy_options::overwrite_existing);
    fs::permissions(p, mode);
    return p;
  }
};

TEST(UserSaver, OpensOnlyTheUsersOwnFiles) {
  SaversFolder f;
  f.add("group-writable", fs::perms(0775));
  f.add("all-writable", fs::perms(0757));
  // The link points at the good saver, so only the link's own type can refuse it.
  fs::create_symlink(f.folder / "lanternslide-good", f.folder / "lanternslide-link");
  fs::create_directory(f.folder / "lanternslide-folder");
  const bool root = ::geteuid() == 0;
  // Only root can hand a file to another uid. Without root the "others" file is never made, so
  // that case expects "no such saver" instead.
  if (root) ::chown(f.add("others", fs::perms(0755)).c_str(), 65534, 65534);

  struct Case {
    const char* name;
    const char* problem;  // empty: opened
  };
  // Names go through the same name check, so '../savers/lanternslide-good', which would reach the
  // good saver, is refused for its '/', and '-good' for its leading '-'.
  const Case cases[] = {
      {"good", ""},
      {"group-writable", "writable by others"},
      {"all-writable", "writable by others"},
      {"link", "not a regular file"},
      {"folder", "not a regular file"},
      {"missing", "no such saver"},
      {"../savers/lanternslide-good", "'/'"},
      {"-good", "'-'"},
      {"others", root ? "not owned" : "no such saver"},
  };
  for (const Case& c : cases) {
    // openSaver takes the folder, the name without its lanternslide- prefix, and the uid that must
    // own things. It returns fd -1 with a problem text when refused.
    const OpenedSaver s = openSaver(f.folder.string(), c.name, ::getuid());
    if (*c.problem == '\0') {
      EXPECT_GE(s.fd, 0) << c.name << ": " << s.problem;
      // Only "good" is expected to open, so its path is compared with the one fixed file.
      EXPECT_EQ(s.path, (f.folder / "lanternslide-good").string());
    } else {
      EXPECT_EQ(s.fd, -1) << c.name;
      EXPECT_NE(s.problem.find(c.problem), std::string::npos) << c.name << ": " << s.problem;
    }
    // Closed each turn so no descriptor carries into the next case.
    if (s.fd >= 0) ::close(s.fd);
  }

  // A folder others may write into: nothing in it runs.
  fs::permissions(f.folder, fs::perms(0777));
  // With the folder at 0777 the same good saver is refused, so openSaver checks the folder as well
  // as the file.
  const OpenedSaver s = openSaver(f.folder.string(), "good", ::getuid());
  EXPECT_EQ(s.fd, -1);
  EXPECT_NE(s.problem.find("writable by others"), std::string::npos) << s.problem;
}

struct Ran {
  int status;
  std::string output;  // stdout and stderr
};

// Runs the command through the shell with stderr folded into stdout, reading 512-byte chunks until
// fread returns 0. The status stays -1 when popen fails or the child did not exit normally, such
// as after a signal.
Ran run(const std::string& command) {
  Ran r{-1, {}};
  FILE* p = ::popen((command + " 2>&1").c_str(), "r");
  if (!p) return r;
  std::array<char, 512> buffer{};
  while (const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), p)) r.output.append(buffer.data(), n);
  const int status = ::pclose(p);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// The program itself: runs the saver in its own place with the arguments,
// refuses with one line and status 1.
TEST(UserSaver, RunsTheSaverInItsOwnPlace) {
  SaversFolder f;
  f.add("group-writable", fs::perms(0775));
  // The prefix sets XDG_DATA_HOME for that one command; single quotes keep the scratch path one
  // word.
  const std::string data = "XDG_DATA_HOME='" + f.data.string() + "' ";
  const std::string launcher = data + LS_USER_SAVER;
  // The shell prints its process id, then becomes the launcher, which
  // becomes the saver (a shell) that prints its own id, $0 and arguments.
  const Ran good = run(data + "sh -c 'echo $$; exec " + LS_USER_SAVER +
                       " good -c \"echo \\$\\$ \\$0 \\$1\" \"two words\"'");
  EXPECT_EQ(good.status, 0) << good.output;
  const auto newline = good.output.find('\n');
  ASSERT_NE(newline, std::string::npos) << good.output;
  // The first line is the outer shell's pid. exec keeps the process id, so the saver printing the
  // same pid shows the launcher replaced itself rather than starting a child.
  const std::string pid = good.output.substr(0, newline);
  // With sh -c, the first word after the script becomes $0 and $1 stays empty, so "two words" must
  // arrive whole, and echo rejoins it with one space.
  EXPECT_EQ(good.output.substr(newline + 1), pid + " two words\n");

  // HOME alone names the folder too.
  const fs::path home = f.scratch.path() / "home";
  fs::create_directories(home / ".local/share");
  // HOME/.local/share/lanternslide links to the fixture's data folder, so the fallback reaches the
  // same savers; env -u drops any inherited XDG_DATA_HOME so only HOME names the folder.
  fs::create_directory_symlink(f.data / "lanternslide", home / ".local/share/lanternslide");
  EXPECT_EQ(run("env -u XDG_DATA_HOME HOME='" + home.string() + "' " + LS_USER_SAVER + " good -c 'echo ran'").output,
            "ran\n");

  // Each refused name, including an empty one given as the shell word '', must end with status 1
  // and one line starting with the program name: the only newline is the last character.
  for (const char* refused : {"group-writable", "missing", "../good", "-good", "''"}) {
    const Ran r = run(launcher + " " + refused + " -c 'echo ran'");
    EXPECT_EQ(r.status, 1) << refused;
    EXPECT_TRUE(r.output.starts_with("lanternslide-user-saver: ")) << r.output;
    EXPECT_EQ(r.output.find('\n'), r.output.size() - 1) << "one line: " << r.output;
  }
  // No saver name at all is refused too, while --help alone exits 0.
  EXPECT_EQ(run(launcher).status, 1);
  EXPECT_EQ(run(std::string(LS_USER_SAVER) + " --help").status, 0);
}

// Made set-user-ID by someone, it runs nothing: a saver runs only as the
// user who started it.
TEST(UserSaver, RefusesToRunAsAnotherUser) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a set-user-ID copy";
  SaversFolder f;
  const fs::path copy = f.scratch.path() / "lanternslide-user-saver";
  fs::copy_file(LS_USER_SAVER, copy);
  // The copy belongs to another uid and has the set-user-ID bit (04755), so it runs with an
  // effective uid other than the caller's. The launcher must notice this and stop with status 1.
  ASSERT_EQ(::chown(copy.c_str(), 65534, 65534), 0);
  ASSERT_EQ(::chmod(copy.c_str(), 04755), 0);
  const Ran r = run("XDG_DATA_HOME='" + f.data.string() + "' " + copy.string() + " good -c 'echo ran'");
  EXPECT_EQ(r.status, 1) << r.output;
  EXPECT_NE(r.output.find("only as the user who starts it"), std::string::npos) << r.output;
}

}  // namespace
}  // namespace lantern::launch
