#pragma once
// Reading a saver's payload (the payload half of ReadData).
//
//   Payload p = readPayload(exePath, ReadMode::Saver, steps);
//
// Configuration mode reads the header, the mark and the extra data; Saver
// mode also the item, mask and melody directories (Inspect: the same, as
// stored, without side effects). Every progress line goes
// to Trace. Any failure after the file was opened throws PayloadError; the
// caller then shows kReadFailureMessage (with the title as caption) and ends
// the program with a non-zero status. A file that cannot be opened at all
// throws PayloadOpenError (a PayloadError too) and is reported as such.
//
// Two steps of ReadData belong to other parts and plug in through ReadSteps:
// the settings (after the extra data, both modes) and the background
// (colours before the directories; painting between "Reading background" and
// its "Success"). An exception from a step fails the read like any other.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Random.h"
#include "payload/Records.h"
#include "payload/Sections.h"

namespace lantern::payload {

// Inspect reads what Saver reads, as stored: ExeFileSize as written, no temp
// folder, no melody cut, no settings or background steps (for tools).
enum class ReadMode { Configuration, Saver, Inspect };

inline constexpr std::string_view kReadFailureMessage =
    "The screen saver can not run because of one of the following reasons:\r\n\r\n"
    "* The file is corrupted\r\n* Your computer is out of resources\r\n* Windows error";

struct Payload {
  std::string exePath;
  PayloadHeader header;  // ExeFileSize holds the file length; defaults become the settings
  TSCVarSizeInfo extra;
  PayloadLayout layout;
  // Saver mode only.
  std::vector<ItemEntry> items;
  std::vector<MaskEntry> masks;
  std::vector<MelodyEntry> melodies;  // cut to one entry by PlayOneRandom
  std::string tempDir;                // GetTempDir(), ends with '/'
};

struct ReadSteps {
  // Stored settings over the header defaults and the Effect string.
  std::function<void(PayloadHeader&, TSCVarSizeInfo&)> settings;
  // Saver mode, first: window colour, random colours and style.
  std::function<void(Payload&)> backgroundColours;
  // Saver mode: paint the background (see backgroundPictureSource).
  std::function<void(Payload&)> background;
  // Draws the melody kept by PlayOneRandom; null: a generator seeded from the clock.
  Random* random = nullptr;
};

[[nodiscard]] Payload readPayload(const std::string& exePath, ReadMode mode, const ReadSteps& steps = {});

}  // namespace lantern::payload
