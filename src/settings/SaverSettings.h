#pragma once
// The fourteen settings a user may change. Their defaults travel in the
// payload; stored values override them (SettingsRead.h). Field names are the
// names of the settings.
#include <cstdint>
#include <string>

namespace lantern::settings {

struct SaverSettings {
  std::int32_t Seconds = 0;       // display time of an item, seconds
  std::uint32_t Stretch = 0;      // size and position mode 0..5 (PanelModel.h)
  std::int32_t DisplayOrder = 0;  // 0 sequential, 1 random, 2 mixed
  bool DesktopStart = false;
  bool Loop = false;
  bool Mute = false;
  bool ShuffleMelody = false;
  // The enabled transition effects: one byte per effect number 1..116,
  // ascending when the panel built it; empty = no transitions.
  std::string EffectSelection;
  std::int32_t EffectSpeed = 0;  // 1 smooth .. 10 fast
  bool PlayOneRandom = false;
  bool ExitMouseMove = false;
  bool ExitMouseButton = false;
  bool ExitKeyboard = false;
  bool ExitESC = false;

  friend bool operator==(const SaverSettings&, const SaverSettings&) = default;
};

}  // namespace lantern::settings
