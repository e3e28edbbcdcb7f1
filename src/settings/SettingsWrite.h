#pragma once
// Writing the settings when the configuration panel closes: every close
// writes all fourteen values from the panel's controls, in table order, under
// the saver's key (created when missing). The JSON store writes them all or
// none; on failure nothing is written and the panel closes as usual.
#include <string_view>

#include "settings/PanelModel.h"
#include "settings/SettingsStore.h"

namespace lantern::settings {

// The values the panel writes, in order.
[[nodiscard]] NamedValues valuesFromPanel(const PanelModel& m);

StoreWriteResult writeSettingsFromPanel(SettingsStore& store, std::string_view title,
                                        const PanelModel& m);

}  // namespace lantern::settings
