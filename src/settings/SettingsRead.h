#pragma once
// The settings step of reading a saver at start (Configuration and Saver
// mode; Preview reads no settings): the stored values override the payload's
// defaults, then the panel's controls are set from the result.
//
// The saver's start-up calls it between the payload reader's extra-data
// stage and the directories. A stored value of the wrong type throws
// WrongValueType, which fails the whole read.
#include <optional>

#include "payload/PayloadReader.h"
#include "payload/Records.h"
#include "settings/PanelModel.h"
#include "settings/SaverSettings.h"
#include "settings/SettingsStore.h"

namespace lantern::settings {

// The header defaults and Effect string, overridden by the values stored
// under the saver's key, read in table order. A missing key or value keeps
// the default. Traces "Reading registry data" and, when done, "Success".
[[nodiscard]] SaverSettings readStoredSettings(SettingsStore& store, std::string_view title,
                                               SaverSettings defaults);

// The controls of the panel set from the settings, the title, the Website
// button and the tabs' hide flags. Traces "Changing controls to defualt
// values" and "Success".
[[nodiscard]] PanelModel controlsFromSettings(const SaverSettings& s,
                                              const payload::PayloadHeader& header,
                                              const payload::TSCVarSizeInfo& extra);

struct SettingsReadOutcome {
  SaverSettings settings;
  PanelModel panel;
  // The store's file could not be used (defaults apply). In Saver mode this
  // has already been said on stderr; in Configuration mode the program tells
  // the user (damagedFileMessage).
  std::optional<DamagedFile> damage;
};

// Both steps. The header and the extra data stay as stored: the outcome's
// settings are the working settings of the run.
[[nodiscard]] SettingsReadOutcome readSettings(SettingsStore& store, const payload::PayloadHeader& header,
                                               const payload::TSCVarSizeInfo& extra, payload::ReadMode mode);

}  // namespace lantern::settings
