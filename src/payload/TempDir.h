#pragma once
// The folders the saver writes to.
//
// GetTempDir: this process's own folder for extracted entries, made at the
// first call and the same for the rest of the run. It lies inside a private
// per-user folder, the first of $XDG_RUNTIME_DIR/lanternslide,
// $TMPDIR/lanternslide-UID and /tmp/lanternslide-UID that can be had (a real
// directory, not a link, owned by the user, mode 0700; a folder of ours with a
// looser mode is tightened). Inside it each process makes
// "<pid>-<start time>-<random>", so savers started side by side (one per
// monitor) never see each other's files. When no per-user folder can be had
// (another user holds the names) a fresh random folder is made in the
// temporary directory instead, and stderr says which folders were refused:
// another user can never stop a saver from starting. Answers the path with a
// trailing '/'; throws TempDirError only when not even that can be made.
//
// Before the folder is made, the folders of earlier processes that no longer
// run (pid gone, or the pid now belongs to a process started at another
// time) are removed with what they hold, partial extractions included. Only
// directories of that naming and of our own user are touched; links are
// never followed.
//
// removeTempDir removes this process's folder and everything in it; the
// program calls it on its way out (TempDirLifetime).
#include <stdexcept>
#include <string>
#include <vector>

namespace lantern::payload {

class TempDirError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

[[nodiscard]] std::string GetTempDir();
void removeTempDir();

// Removes this process's temporary folder when it goes.
class TempDirLifetime {
 public:
  TempDirLifetime() = default;
  ~TempDirLifetime() { removeTempDir(); }
  TempDirLifetime(const TempDirLifetime&) = delete;
  TempDirLifetime& operator=(const TempDirLifetime&) = delete;
};

// The pieces of GetTempDir, exposed for tests.

// Makes `path` (no trailing '/') a private folder; throws TempDirError when
// it is not ours.
void ensurePrivateDir(const std::string& path);

// Where a process folder may go: the per-user candidates in order, and the
// directory that takes a random folder when none of them can be had.
struct TempPlaces {
  std::vector<std::string> perUser;  // no trailing '/'
  std::string fallbackRoot;          // no trailing '/'
};
[[nodiscard]] TempPlaces tempPlacesFromEnvironment();

// A new process folder (trailing '/'); `refused` gets one line for each
// candidate passed over.
[[nodiscard]] std::string makeProcessDir(const TempPlaces& places, std::vector<std::string>& refused);

// The name of this process's folder, before its random part: "<pid>-<start>-".
[[nodiscard]] std::string processDirPrefix();

// Removes the process folders in `base` whose process no longer runs;
// answers how many went.
int removeStaleProcessDirs(const std::string& base);

// Removes a folder and what it holds; a link is removed, never followed.
void removeTree(const std::string& path);

}  // namespace lantern::payload
