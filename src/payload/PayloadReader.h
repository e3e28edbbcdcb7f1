#pragma once
// Reading a saver's payload, in stages. The reader is passive: it reads what
// it is asked for, in the order the caller asks, and calls nobody back. The
// saver's start-up (the app's session) calls the stages in the order below
// and does the other parts' work between them (the stored settings after the
// extra data; the background's colours before the directories and its
// painting inside the background stage):
//
//   PayloadReader r(exePath, ReadMode::Saver);
//   r.readTrailer();      // header and mark
//   r.readExtraData();    // the sixteen strings   (Configuration stops here)
//   r.readDirectories();  // temporary folder, items, masks
//   r.beginBackground(); ... r.endBackground();
//   r.readMusic(playOneRandom, random);
//
// Every progress line goes to Trace. A failure of any stage throws
// PayloadError; the caller then shows kReadFailureMessage (with the title as
// caption) and ends the program with a non-zero status. A file that cannot be
// opened at all throws PayloadOpenError (a PayloadError too) from the
// constructor and is reported as such.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/Random.h"
#include "payload/Records.h"
#include "payload/SaverFile.h"
#include "payload/Sections.h"

namespace lantern::payload {

// Inspect reads what Saver reads, as stored: ExeFileSize as written, no temp
// folder, no melody cut (for tools). Preview reads the header and the mark
// only, without tracing them.
enum class ReadMode { Configuration, Saver, Inspect, Preview };

inline constexpr std::string_view kReadFailureMessage =
    "The screen saver can not run because of one of the following reasons:\r\n\r\n"
    "* The file is corrupted\r\n* Your computer is out of resources\r\n* Windows error";

// What the stages have read so far.
struct Payload {
  std::string exePath;
  PayloadHeader header;  // as stored; ExeFileSize holds the file length (not in Inspect)
  TSCVarSizeInfo extra;
  PayloadLayout layout;
  // Saver and Inspect mode.
  std::vector<ItemEntry> items;
  std::vector<MaskEntry> masks;
  std::vector<MelodyEntry> melodies;  // Saver: cut to one entry by PlayOneRandom
  std::string tempDir;                // Saver: GetTempDir(), ends with '/'
};

class PayloadReader {
 public:
  PayloadReader(const std::string& exePath, ReadMode mode);

  // The header and the mark at the end of the file; the section layout.
  void readTrailer();
  // The sixteen extra-data strings.
  void readExtraData();
  // Saver: the temporary folder first; then the item and mask directories.
  void readDirectories();
  // The background stage's first and last trace lines; the background is
  // painted between them.
  void beginBackground();
  void endBackground();
  // The melody directory. In Saver mode, with playOneRandom (the setting)
  // and more than one melody, one drawn from `random` is kept.
  void readMusic(bool playOneRandom, Random& random);

  [[nodiscard]] const Payload& payload() const { return p_; }
  [[nodiscard]] Payload take() { return std::move(p_); }

 private:
  SaverFile file_;
  ReadMode mode_;
  Payload p_;
};

// Every stage in order (Configuration: the first two), with the stored
// PlayOneRandom, for tools and tests; `random` null: seeded from the clock.
[[nodiscard]] Payload readPayload(const std::string& exePath, ReadMode mode, Random* random = nullptr);

}  // namespace lantern::payload
