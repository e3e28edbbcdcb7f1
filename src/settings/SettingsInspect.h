#pragma once
// A JSON account of the settings stored for a saver: which values under its
// key would override the payload's defaults for the current user, and what
// would stop the saver from starting (a value of the wrong type, a damaged
// file). For tools; reads the store, changes nothing.
#include <QJsonObject>

#include "payload/Records.h"
#include "settings/JsonSettingsStore.h"

namespace lantern::settings {

// {"file": ..., "key": ..., "keyExists": bool,
//  "values": {"Seconds": 25, "Loop": true, "Effect": [1, 3], ...},
//  "errors": ["the stored value \"Loop\" is a text, not an integer", ...],
//  "damaged": "why the file cannot be used"}   (the last two only when present)
[[nodiscard]] QJsonObject inspectStoredSettings(JsonSettingsStore& store,
                                                const payload::TSCVarSizeInfo& extra);

}  // namespace lantern::settings
