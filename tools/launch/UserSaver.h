#pragma once
// lanternslide-user-saver NAME [ARGS...]: runs the user's own copy of a
// saver, $XDG_DATA_HOME/lanternslide/savers/lanternslide-NAME, for screen
// saver hosts that start only programs of their own folders. It lies in
// such a folder, so it runs a file only when nothing but the user could
// have put it there: a plain name, a regular file in a folder of the user's,
// both owned by the user and writable by no one else.
#include <sys/stat.h>
#include <sys/types.h>

#include <string>
#include <string_view>

namespace lantern::launch {

inline constexpr std::string_view kSaverPrefix = "lanternslide-";

// Why NAME cannot name a saver; empty when it can (printable ASCII without
// '/', not "." or "..", not starting with '-', short enough for a file name).
[[nodiscard]] std::string nameProblem(std::string_view name);

// The folder of the user's savers: $XDG_DATA_HOME when it is an absolute
// path, else HOME/.local/share; then lanternslide/savers. Empty when
// neither is known.
[[nodiscard]] std::string saversFolder(const char* home, const char* xdgDataHome);

// Why a file (or, with folder, the folder) of this status may not be run
// for the user uid; empty when it may.
[[nodiscard]] std::string statusProblem(const struct stat& st, uid_t uid, bool folder);

// The saver NAME in folder, opened for running (O_PATH, not following a
// link), after the checks above on the folder and the file.
struct OpenedSaver {
  int fd = -1;          // owned by the caller
  std::string path;
  std::string problem;  // set when fd is -1
};
[[nodiscard]] OpenedSaver openSaver(const std::string& folder, std::string_view name, uid_t uid);

}  // namespace lantern::launch
