#pragma once
// What `lanternslide-pack --inspect --verify` checks: the saver read the way
// the engine's start-up reads it, and every entry inflated and opened the
// way the show opens it. The entries go to a private temporary folder of
// this process (the engine's own, GetTempDir), under the engine's budget of
// disk per entry (Extract.h), and the folder is removed afterwards.
//
//   the payload and its background     read and painted as at the saver's
//                                      start; a failure means the saver
//                                      does not start (the "corrupted" box)
//   picture items                      extracted, probed, placed for the
//                                      screen and decoded at that size
//   Flash items                        the SWF header's frame size
//   video items, melodies              extracted; of a format the players take
//   masks                              decoded as masks
//   the preview bitmap                 decoded (the host's preview window)
//
// Every entry the engine would skip (the show goes on without it) is one
// finding; a refused payload is the one finding that stops the start.
#include <string>
#include <vector>

#include "core/Rect.h"

namespace lantern::pack {

// The screen the pictures are placed and decoded for.
inline constexpr Size kVerifyScreen{1920, 1080};

struct VerifyFinding {
  std::string entry;  // "items/3", "masks/0", "melodies/1", "background", "preview", "payload"
  std::string fault;  // what the engine does and why
};

struct VerifyReport {
  bool starts = true;  // false: the engine refuses the payload or its background
  int entriesChecked = 0;
  std::vector<VerifyFinding> findings;  // the refusal, when any, first
};

// Never throws for a damaged saver: a payload that cannot be read is a
// report with starts == false. Throws std::runtime_error only when the saver
// file cannot be opened at all or no temporary folder can be had.
[[nodiscard]] VerifyReport verifySaver(const std::string& saver, Size screen = kVerifyScreen);

// One line per finding ("items/3: skipped: ..."), then the verdict.
[[nodiscard]] std::string verifyText(const VerifyReport& report);

}  // namespace lantern::pack
