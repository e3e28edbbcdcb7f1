/*
 * Collects one named value per settings-table entry from the panel model, then writes them all in
 * one store call under the title's key.
 */
#include "settings/SettingsWrite.h"

#include "settings/SettingsKey.h"
#include "settings/SettingsTable.h"

namespace lantern::settings {

NamedValues valuesFromPanel(const PanelModel& m) {
  NamedValues values;
  for (const SettingDecl& d : settingsTable())
    values.emplace_back(std::string(d.valueName), valueFromPanel(d, m));
  return values;
}

StoreWriteResult writeSettingsFromPanel(SettingsStore& store, std::string_view title,
                                        const PanelModel& m) {
  // The store's result is returned unchanged, so the caller decides what a failed write means.
  return store.writeKey(settingsKeyFor(title), valuesFromPanel(m));
}

}  // namespace lantern::settings
