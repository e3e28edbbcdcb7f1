/*
 * Builds a saver's working settings by laying the stored values over the payload's defaults, then
 * derives the panel model from the result. readSettings runs both steps and reports any file
 * damage.
 */
#include "settings/SettingsRead.h"

#include <cerrno>
#include <cstdio>

#include "core/Trace.h"
#include "settings/SettingsKey.h"
#include "settings/SettingsTable.h"

namespace lantern::settings {

SaverSettings readStoredSettings(SettingsStore& store, std::string_view title,
                                 SaverSettings defaults) {
  Trace("Reading registry data");
  const std::string key = settingsKeyFor(title);
  // A missing key keeps every default. Inside the key, each value found for a table entry replaces
  // its default, and the first value of the wrong type stops the read.
  if (std::optional<KeyValues> values = store.readKey(key)) {
    for (const SettingDecl& d : settingsTable()) {
      auto it = values->find(std::string(d.valueName));
      if (it == values->end()) continue;
      try {
        assignStoredValue(d, it->second, defaults);
      } catch (const WrongValueType& e) {
        // Rethrown with the key appended, so the message says where the bad value is stored.
        throw WrongValueType(std::string(e.what()) + " under the key " + key);
      }
    }
  }
  Trace("Success");
  return defaults;
}

PanelModel controlsFromSettings(const SaverSettings& s, const payload::PayloadHeader& header,
                                const payload::TSCVarSizeInfo& extra) {
  Trace("Changing controls to defualt values");
  PanelModel m;
  // In table order; each show call clamps or normalises the value the way its control does.
  for (const SettingDecl& d : settingsTable()) showInPanel(d, s, m);
  m.title = extra.Title();
  m.websiteVisible = !extra.Website().empty();
  // In the order of the Tab enum: General, Position, Effects, Sound, Behavior.
  m.tabVisible = {!header.HideGeneralTab, !header.HidePositionTab, !header.HideEffectsTab,
                  !header.HideSoundTab, !header.HideBehaviorTab};
  Trace("Success");
  return m;
}

SettingsReadOutcome readSettings(SettingsStore& store, const payload::PayloadHeader& header,
                                 const payload::TSCVarSizeInfo& extra, payload::ReadMode mode) {
  SettingsReadOutcome out;
  out.settings = readStoredSettings(store, extra.Title(), defaultsFromPayload(header, extra));
  // Taken after readStoredSettings because damage() reports on the store's last read.
  out.damage = store.damage();
  if (out.damage && mode == payload::ReadMode::Saver)
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, damagedFileMessage(*out.damage).c_str());
  out.panel = controlsFromSettings(out.settings, header, extra);
  return out;
}

}  // namespace lantern::settings
