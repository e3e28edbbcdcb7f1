/*
 * Holds the fourteen setting declarations and the generic code that moves each value between
 * SaverSettings, the store's StoreValue, the payload header and extra data, and the panel model.
 * Every conversion takes the declaration's pointer-to-member out of its variant with std::visit
 * and branches on the member's type at compile time. Integers, unsigned integers and booleans
 * therefore all pass through a 32-bit integer, and the effect selection passes through a string.
 * The payload paths reuse assignStoredValue and the conversions of storedValue, so a value is
 * converted the same way whatever its source.
 */
#include "settings/SettingsTable.h"

#include <type_traits>

namespace lantern::settings {
namespace {

using H = payload::PayloadHeader;
using S = SaverSettings;
using K = SettingKind;
using C = PanelControl;
using payload::ExtraString;

// A minimum above the maximum marks a setting that has no range.
constexpr int kNoMin = 1, kNoMax = 0;  // an empty range

// Only EffectSelection is stored under a different name, Effect, and it takes its default from
// extra data, hence the offset of -1.
const std::array<SettingDecl, 14> kTable = {{
    {"Seconds", "Seconds", K::Int32, &S::Seconds, &H::Seconds, 20, kMinSeconds, kMaxSeconds,
     C::SecondsEdit, {}},
    {"Stretch", "Stretch", K::UInt32, &S::Stretch, &H::Stretch, 84, 0, 5,
     C::SizeAndPositionGroups, {}},
    {"DisplayOrder", "DisplayOrder", K::Int32, &S::DisplayOrder, &H::DisplayOrder, 24, 0, 2,
     C::OrderGroup, {}},
    {"DesktopStart", "DesktopStart", K::Bool, &S::DesktopStart, &H::DesktopStart, 91, kNoMin,
     kNoMax, C::Check, CheckBox::Desktop},
    {"Loop", "Loop", K::Bool, &S::Loop, &H::Loop, 88, kNoMin, kNoMax, C::Check, CheckBox::Loop},
    {"Mute", "Mute", K::Bool, &S::Mute, &H::Mute, 89, kNoMin, kNoMax, C::Check, CheckBox::Mute},
    {"ShuffleMelody", "ShuffleMelody", K::Bool, &S::ShuffleMelody, &H::ShuffleMelody, 90, kNoMin,
     kNoMax, C::Check, CheckBox::Shuffle},
    {"EffectSelection", "Effect", K::Text, &S::EffectSelection, ExtraString::Effect, -1, 1,
     kEffectCount, C::EffectList, {}},
    {"EffectSpeed", "EffectSpeed", K::Int32, &S::EffectSpeed, &H::EffectSpeed, 104,
     kMinEffectSpeed, kMaxEffectSpeed, C::SpeedTrackBar, {}},
    {"PlayOneRandom", "PlayOneRandom", K::Bool, &S::PlayOneRandom, &H::PlayOneRandom, 93, kNoMin,
     kNoMax, C::Check, CheckBox::PlayOneRandom},
    {"ExitMouseMove", "ExitMouseMove", K::Bool, &S::ExitMouseMove, &H::ExitMouseMove, 94, kNoMin,
     kNoMax, C::Check, CheckBox::ExitMouseMove},
    {"ExitMouseButton", "ExitMouseButton", K::Bool, &S::ExitMouseButton, &H::ExitMouseButton, 95,
     kNoMin, kNoMax, C::Check, CheckBox::ExitMouseButton},
    {"ExitKeyboard", "ExitKeyboard", K::Bool, &S::ExitKeyboard, &H::ExitKeyboard, 96, kNoMin,
     kNoMax, C::Check, CheckBox::ExitKeyboard},
    {"ExitESC", "ExitESC", K::Bool, &S::ExitESC, &H::ExitESC, 97, kNoMin, kNoMax, C::Check,
     CheckBox::ExitEscape},
}};

// OtherType carries its own description for store values that are neither integers nor text.
std::string_view typeName(const StoreValue& v) {
  if (std::holds_alternative<std::int32_t>(v)) return "an integer";
  if (std::holds_alternative<std::string>(v)) return "a text";
  return std::get<OtherType>(v).kind;
}

// E.g. a text stored under Loop gives: the stored value "Loop" is a text, not an integer.
[[noreturn]] void wrongType(const SettingDecl& d, const StoreValue& v) {
  throw WrongValueType("the stored value \"" + std::string(d.valueName) + "\" is " +
                       std::string(typeName(v)) + ", not " +
                       (d.kind == SettingKind::Text ? "a text" : "an integer"));
}

}  // namespace

std::span<const SettingDecl> settingsTable() { return kTable; }

StoreValue storedValue(const SettingDecl& d, const SaverSettings& s) {
  return std::visit(
      [&](auto member) -> StoreValue {
        const auto& value = s.*member;
        using T = std::decay_t<decltype(value)>;
        // Booleans become 1 or 0; the unsigned Stretch is cast to a signed 32-bit value, which
        // keeps its bits.
        if constexpr (std::is_same_v<T, std::string>)
          return value;
        else if constexpr (std::is_same_v<T, bool>)
          return std::int32_t{value ? 1 : 0};
        else
          return static_cast<std::int32_t>(value);
      },
      d.field);
}

void assignStoredValue(const SettingDecl& d, const StoreValue& v, SaverSettings& s) {
  std::visit(
      [&](auto member) {
        auto& target = s.*member;
        using T = std::decay_t<decltype(target)>;
        if constexpr (std::is_same_v<T, std::string>) {
          const auto* text = std::get_if<std::string>(&v);
          // Throws before the target is touched, so a wrong type leaves the setting unchanged.
          if (!text) wrongType(d, v);
          target = *text;
        } else {
          const auto* number = std::get_if<std::int32_t>(&v);
          if (!number) wrongType(d, v);
          // Any nonzero integer reads as true.
          if constexpr (std::is_same_v<T, bool>)
            target = *number != 0;
          else
            target = static_cast<T>(*number);
        }
      },
      d.field);
}

SaverSettings defaultsFromPayload(const payload::PayloadHeader& header,
                                  const payload::TSCVarSizeInfo& extra) {
  SaverSettings s;
  for (const SettingDecl& d : kTable) {
    StoreValue v = std::visit(
        [&](auto source) -> StoreValue {
          // The effect default comes from the extra string; header fields go through the same bool
          // and integer conversions as storedValue.
          if constexpr (std::is_same_v<decltype(source), ExtraString>) {
            return extra[source];
          } else {
            const auto& value = header.*source;
            if constexpr (std::is_same_v<std::decay_t<decltype(value)>, bool>)
              return std::int32_t{value ? 1 : 0};
            else
              return static_cast<std::int32_t>(value);
          }
        },
        d.defaultField);
    // Reused so that defaults are converted exactly as stored values are.
    assignStoredValue(d, v, s);
  }
  return s;
}

void storeIntoPayload(const SaverSettings& s, payload::PayloadHeader& header,
                      payload::TSCVarSizeInfo& extra) {
  for (const SettingDecl& d : kTable) {
    const StoreValue v = storedValue(d, s);
    std::visit(
        [&](auto target) {
          if constexpr (std::is_same_v<decltype(target), ExtraString>) {
            // The inverse of defaultsFromPayload: each setting goes back into the field its
            // default came from.
            extra[target] = std::get<std::string>(v);
          } else {
            auto& field = header.*target;
            using T = std::decay_t<decltype(field)>;
            const std::int32_t n = std::get<std::int32_t>(v);
            if constexpr (std::is_same_v<T, bool>)
              field = n != 0;
            else
              field = static_cast<T>(n);
          }
        },
        d.defaultField);
  }
}

void showInPanel(const SettingDecl& d, const SaverSettings& s, PanelModel& m) {
  const StoreValue v = storedValue(d, s);
  switch (d.control) {
    case PanelControl::SecondsEdit: showSeconds(m, std::get<std::int32_t>(v)); break;
    case PanelControl::OrderGroup: showDisplayOrder(m, std::get<std::int32_t>(v)); break;
    case PanelControl::SizeAndPositionGroups:
      // Cast back to unsigned so that a negative stored value lands above 5 and showStretch leaves
      // the radios as they were.
      showStretch(m, static_cast<std::uint32_t>(std::get<std::int32_t>(v)));
      break;
    case PanelControl::SpeedTrackBar: showEffectSpeed(m, std::get<std::int32_t>(v)); break;
    case PanelControl::EffectList: m.effects = effectSelectionToList(std::get<std::string>(v)); break;
    // The declaration's check field is read only for Check rows.
    case PanelControl::Check: m.setChecked(d.check, std::get<std::int32_t>(v) != 0); break;
  }
}

StoreValue valueFromPanel(const SettingDecl& d, const PanelModel& m) {
  switch (d.control) {
    case PanelControl::SecondsEdit: return std::int32_t{m.seconds};
    // The order group's tag as the handlers last set it.
    case PanelControl::OrderGroup: return displayOrderFromPanel(m);
    case PanelControl::SizeAndPositionGroups:
      // Size tag plus position tag, as computed by stretchFromPanel.
      return static_cast<std::int32_t>(stretchFromPanel(m));
    case PanelControl::SpeedTrackBar: return std::int32_t{m.effectSpeed};
    case PanelControl::EffectList: return listToEffectSelection(m.effects);
    case PanelControl::Check: return std::int32_t{m.checked(d.check) ? 1 : 0};
  }
  // Reached only for a control value outside the enum.
  return std::int32_t{0};
}

}  // namespace lantern::settings
