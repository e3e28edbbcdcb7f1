#pragma once
// The fourteen settings, declared once: the stored value's name and type, the
// payload field that holds the default, the range the panel keeps, the field
// of SaverSettings and the panel control that shows it. Reading, writing and
// the panel binding all walk this table, in its order (the order in which
// values are read and written).
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "payload/Records.h"
#include "settings/PanelModel.h"
#include "settings/SaverSettings.h"
#include "settings/StoreValue.h"

namespace lantern::settings {

// How a setting is stored: integers and booleans as 32-bit integer values
// (booleans written 0 or 1, read as "not 0"), the effect selection as text.
enum class SettingKind { Int32, UInt32, Bool, Text };

using SettingField = std::variant<std::int32_t SaverSettings::*, std::uint32_t SaverSettings::*,
                                  bool SaverSettings::*, std::string SaverSettings::*>;

// A header field, or one of the payload's extra-data strings.
using DefaultField =
    std::variant<std::int32_t payload::PayloadHeader::*, std::uint32_t payload::PayloadHeader::*,
                 bool payload::PayloadHeader::*, payload::ExtraString>;

// The control that shows a setting in the panel.
enum class PanelControl { SecondsEdit, OrderGroup, SizeAndPositionGroups, SpeedTrackBar,
                          EffectList, Check };

struct SettingDecl {
  std::string_view name;       // the setting
  std::string_view valueName;  // the stored value
  SettingKind kind;
  SettingField field;
  DefaultField defaultField;
  int headerOffset;  // byte offset of the default in the 164-byte header; -1: extra data
  // The range the panel keeps (for the effect selection: of each byte); the
  // booleans have none (minimum > maximum).
  int minimum;
  int maximum;
  PanelControl control;
  CheckBox check;  // for PanelControl::Check
};

// The table, in reading and writing order.
[[nodiscard]] std::span<const SettingDecl> settingsTable();

// The setting's value as stored.
[[nodiscard]] StoreValue storedValue(const SettingDecl& d, const SaverSettings& s);
// Puts a stored value into the setting; throws WrongValueType when the
// value's type is not the setting's (an integer for a text, or the reverse).
void assignStoredValue(const SettingDecl& d, const StoreValue& v, SaverSettings& s);

// The defaults of the payload: header fields and the extra string Effect.
[[nodiscard]] SaverSettings defaultsFromPayload(const payload::PayloadHeader& header,
                                                const payload::TSCVarSizeInfo& extra);
// Puts the settings back where the rest of the program reads them: the
// in-memory header copy and extra string.
void storeIntoPayload(const SaverSettings& s, payload::PayloadHeader& header,
                      payload::TSCVarSizeInfo& extra);

// Shows the setting in its control (with the handlers a change runs).
void showInPanel(const SettingDecl& d, const SaverSettings& s, PanelModel& m);
// The value the panel writes for the setting.
[[nodiscard]] StoreValue valueFromPanel(const SettingDecl& d, const PanelModel& m);

}  // namespace lantern::settings
