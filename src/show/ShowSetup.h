#pragma once
// What a show is built from once the saver has been read: the resolved
// settings of the run, the builder's background and intro choices, the item,
// mask and melody directories, and the handle that writes an entry to its
// temporary file. Read-only: the show keeps its own working copies of what it changes
// (the effect selection, DesktopStart, random background colours).
#include <cstdint>
#include <vector>

#include "payload/PayloadFiles.h"
#include "payload/PayloadReader.h"
#include "settings/SaverSettings.h"

namespace lantern {

// The background as the builder chose it (header fields of the same names).
struct BackgroundLook {
  std::uint32_t BackColor1 = 0;  // 0x00BBGGRR
  std::uint32_t BackColor2 = 0;  // 0x00BBGGRR
  int BackStyle = 0;
  int BackPictureMode = 0;
  bool RandomBackColors = false;
  bool RandomBackStyle = false;
  bool BackPerItem = false;
};

[[nodiscard]] BackgroundLook backgroundLookOf(const payload::PayloadHeader& h);

struct ShowSetup {
  settings::SaverSettings settings;
  BackgroundLook background;
  bool introItem = false;  // item 0 comes first and never again
  std::vector<payload::ItemEntry> items;
  std::vector<payload::MaskEntry> masks;
  std::vector<payload::MelodyEntry> melodies;  // cut to one by PlayOneRandom
  payload::PayloadFiles files;
};

// The setup of a payload read in Saver mode with the run's settings.
[[nodiscard]] ShowSetup showSetupOf(const payload::Payload& payload, settings::SaverSettings settings);

}  // namespace lantern
