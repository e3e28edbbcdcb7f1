/*
 * Reports as JSON the values stored under a saver's key, each converted the way a real read
 * converts it, together with type errors and file damage. Only readKey, damage and filePath are
 * called on the store.
 */
#include "settings/SettingsInspect.h"

#include <QJsonArray>

#include "settings/SettingsKey.h"
#include "settings/SettingsTable.h"

namespace lantern::settings {
namespace {

// Goes through storedValue, so a UInt32 stored as -1 shows as 4294967295 and a Bool stored as 5
// shows as true; a text becomes an array of byte values.
QJsonValue settingJson(const SettingDecl& d, const SaverSettings& s) {
  const StoreValue v = storedValue(d, s);
  switch (d.kind) {
    case SettingKind::Bool: return std::get<std::int32_t>(v) != 0;
    case SettingKind::UInt32: return qint64(static_cast<std::uint32_t>(std::get<std::int32_t>(v)));
    case SettingKind::Int32: return qint64(std::get<std::int32_t>(v));
    case SettingKind::Text: {
      QJsonArray bytes;
      for (unsigned char c : std::get<std::string>(v)) bytes.append(int(c));
      return bytes;
    }
  }
  return {};
}

QString latin1(std::string_view s) { return QString::fromLatin1(s.data(), qsizetype(s.size())); }

}  // namespace

QJsonObject inspectStoredSettings(JsonSettingsStore& store, const payload::TSCVarSizeInfo& extra) {
  const std::string key = settingsKeyFor(extra.Title());
  QJsonObject out;
  out["file"] = QString::fromStdString(store.filePath().string());
  out["key"] = QString::fromUtf8(key.data(), qsizetype(key.size()));
  const std::optional<KeyValues> values = store.readKey(key);
  out["keyExists"] = values.has_value();
  QJsonObject shown;
  QJsonArray errors;
  if (values) {
    for (const SettingDecl& d : settingsTable()) {
      auto it = values->find(std::string(d.valueName));
      if (it == values->end()) continue;
      // A fresh SaverSettings for each value, since only the field just assigned is read back.
      SaverSettings s;
      try {
        assignStoredValue(d, it->second, s);
        shown[latin1(d.valueName)] = settingJson(d, s);
      } catch (const WrongValueType& e) {
        errors.append(QString::fromStdString(e.what()));
      }
    }
  }
  out["values"] = shown;
  if (!errors.isEmpty()) out["errors"] = errors;
  // Asked after readKey, so it describes this read.
  if (const auto damage = store.damage()) out["damaged"] = QString::fromStdString(damage->reason);
  return out;
}

}  // namespace lantern::settings
