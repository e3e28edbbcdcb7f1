// lanternslide-user-saver NAME [ARGS...]: see UserSaver.h.
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "UserSaver.h"
#include "Version.h"

namespace {

constexpr const char* kUsage =
    "usage: lanternslide-user-saver NAME [ARGS...] | --help | --version\n"
    "Runs the saver $XDG_DATA_HOME/lanternslide/savers/lanternslide-NAME (by default\n"
    "~/.local/share/...) with ARGS, as the user who starts it. The file and its\n"
    "folder must be the user's own and writable by no one else.\n";

// Every failure in main ends here: the reason goes to stderr and main returns exit status 1.
int refuse(const std::string& why) {
  std::fprintf(stderr, "lanternslide-user-saver: %s\n", why.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace lantern::launch;
  if (argc >= 2 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc >= 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("lanternslide-user-saver (Lanternslide) %s\n", lantern::kVersion);
    return 0;
  }
  if (argc < 2) return refuse("no saver name (usage: lanternslide-user-saver NAME [ARGS...])");
  const uid_t uid = ::getuid();
  // The ownership checks compare against the real uid, so a set-user-ID or set-group-ID start,
  // where effective and real ids differ, is refused.
  if (::geteuid() != uid || ::getegid() != ::getgid()) return refuse("runs only as the user who starts it");

  const char* home = std::getenv("HOME");
  std::string homeFromPasswd;
  // A missing or relative HOME is replaced by the passwd home; if there is none either, home
  // points at an empty string, which saversFolder does not accept unless XDG_DATA_HOME is
  // absolute.
  if (!home || *home != '/') {
    if (const passwd* pw = ::getpwuid(uid); pw && pw->pw_dir) homeFromPasswd = pw->pw_dir;
    home = homeFromPasswd.c_str();
  }
  const std::string folder = saversFolder(home, std::getenv("XDG_DATA_HOME"));
  if (folder.empty()) return refuse("cannot tell the user's data folder (HOME is not set)");

  const OpenedSaver saver = openSaver(folder, argv[1], uid);
  if (saver.fd < 0) return refuse(saver.problem);
  // The saver takes the launcher's place: the host's signals and window reach it.
  std::vector<char*> args{const_cast<char*>(saver.path.c_str())};
  // The saver's argv[0] is its full path, and the ARGS after NAME follow in order; the nullptr
  // ends the list as fexecve requires.
  for (int i = 2; i < argc; ++i) args.push_back(argv[i]);
  args.push_back(nullptr);
  ::fexecve(saver.fd, args.data(), environ);
  // fexecve returns only when it fails, so reaching this line means the saver did not start.
  return refuse("cannot run " + saver.path + ": " + std::strerror(errno));
}
