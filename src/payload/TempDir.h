#pragma once
// The folders the saver writes to.
//
// GetTempDir: a private per-user folder for extracted entries, created when
// missing with mode 0700: the first of $XDG_RUNTIME_DIR/lanternslide,
// $TMPDIR/lanternslide-UID and /tmp/lanternslide-UID that can be had. The
// folder must be a real directory (not a link) owned by the user; a folder of
// ours with a looser mode is tightened to 0700. Answers the path with a
// trailing '/'; throws TempDirError when none can be had (e.g. another user
// holds every name).
//
// GetWindowsDir: $XDG_DATA_HOME/lanternslide, else
// ~/.local/share/lanternslide; no trailing '/'; not created here.
#include <stdexcept>
#include <string>

namespace lantern::payload {

class TempDirError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

[[nodiscard]] std::string GetTempDir();
[[nodiscard]] std::string GetWindowsDir();

// Makes `path` (no trailing '/') a private folder as GetTempDir does; throws
// TempDirError when it is not ours. Exposed for tests.
void ensurePrivateDir(const std::string& path);

}  // namespace lantern::payload
