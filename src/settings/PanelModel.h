#pragma once
// The configuration panel's controls as plain data, and its event handlers as
// functions over that data. The panel's widgets mirror this model; tests drive
// it without a window.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/EffectTable.h"

namespace lantern::settings {

// Radio buttons of the item order group gbOrder: rbSequential, rbRandom, rbMixed.
enum class OrderRadio { None, Sequential, Random, Mixed };
// Radio buttons of the size group gbSize: rbSizeResize, rbSizeResizeBig,
// rbSizeStretch, rbSizeNone (keep the size).
enum class SizeRadio { None, Resize, ResizeBig, Stretch, KeepSize };
// Radio buttons of the position group gbPosition: rbPosCenter, rbPosRandom.
enum class PositionRadio { None, Center, Random };

// The panel's check boxes.
enum class CheckBox : std::size_t {
  Desktop,          // cbDesktop
  Loop,             // cbLoop
  Shuffle,          // cbShuffle
  Mute,             // cbMute
  PlayOneRandom,    // cbPlayOneRandom
  ExitMouseMove,    // cbExitMouseMove
  ExitMouseButton,  // cbExitMouseButton
  ExitKeyboard,     // cbExitKeyboard
  ExitEscape,       // cbExitEscape
  Count
};

// The panel's tabs, in their order.
enum class Tab : std::size_t { General, Position, Effects, Sound, Behavior, Count };

// Check marks of the effect list lbEffects: item i is effect i + 1.
using EffectChecks = std::array<bool, kEffectCount>;

inline constexpr int kMinSeconds = 1;       // edSeconds
inline constexpr int kMaxSeconds = 60;
inline constexpr int kMinEffectSpeed = 1;   // tbEffectSpeed
inline constexpr int kMaxEffectSpeed = 10;

struct PanelModel {
  int seconds = kMinSeconds;  // edSeconds

  OrderRadio order = OrderRadio::None;  // gbOrder; its tag holds DisplayOrder
  int orderTag = 0;

  SizeRadio size = SizeRadio::None;  // gbSize; its tag is the size part of Stretch
  int sizeTag = 0;
  PositionRadio position = PositionRadio::None;  // gbPosition; the position part
  int positionTag = 0;
  bool positionEnabled = false;  // gbPosition with rbPosCenter and rbPosRandom

  int effectSpeed = kMinEffectSpeed;  // tbEffectSpeed
  EffectChecks effects{};             // lbEffects

  std::array<bool, static_cast<std::size_t>(CheckBox::Count)> checks{};

  // From the payload: the window caption, the Website button, the tabs.
  std::string title;
  bool websiteVisible = false;
  std::array<bool, static_cast<std::size_t>(Tab::Count)> tabVisible{true, true, true, true, true};

  [[nodiscard]] bool checked(CheckBox b) const { return checks[static_cast<std::size_t>(b)]; }
  void setChecked(CheckBox b, bool on) { checks[static_cast<std::size_t>(b)] = on; }
  [[nodiscard]] bool tabShown(Tab t) const { return tabVisible[static_cast<std::size_t>(t)]; }
};

// --- Event handlers --------------------------------------------------------

// Any size radio: enables the position group exactly when rbSizeNone or
// rbSizeResizeBig is checked; the size tag becomes 0, 1, 2 or 4 for resize,
// stretch, keep size, resize only if too big (unchanged when none is checked).
void rbSizeResizeClick(PanelModel& m);
// Any position radio: the position tag becomes 0 (centre) or 1 (random).
void rbPosCenterClick(PanelModel& m);
// Any order radio: the order tag becomes 0, 1 or 2.
void rbSequentialClick(PanelModel& m);
// Any exit check box, after its check has changed: when none of the four is
// checked any more, `clicked` is checked again.
void cbExitKeyboardClick(PanelModel& m, CheckBox clicked);
void btnSelectAllClick(PanelModel& m);
void btnSelectNoneClick(PanelModel& m);

// --- What a click on a control does: change it, then run its handler -------

void clickOrder(PanelModel& m, OrderRadio r);
void clickSize(PanelModel& m, SizeRadio r);
void clickPosition(PanelModel& m, PositionRadio r);
void clickCheckBox(PanelModel& m, CheckBox b);

// --- Settings shown in the controls and read back from them ----------------

// The spin edit and the track bar hold their ranges and show the nearest
// bound for a value outside it.
void showSeconds(PanelModel& m, std::int32_t seconds);
void showEffectSpeed(PanelModel& m, std::int32_t speed);

// Checks rbRandom for 1, rbMixed for 2, rbSequential for anything else, and
// runs the order handler, so the tag ends as 0, 1 or 2.
void showDisplayOrder(PanelModel& m, std::int32_t order);
[[nodiscard]] std::int32_t displayOrderFromPanel(const PanelModel& m);

// Checks the size and position radios of a Stretch value 0..5 (another value
// leaves them as they were) and runs both handlers.
void showStretch(PanelModel& m, std::uint32_t stretch);
// Size tag plus position tag, the latter only for keep size (2) and resize
// only if too big (4): always one of 0..5.
[[nodiscard]] std::uint32_t stretchFromPanel(const PanelModel& m);

// EffectSelection to list: byte b checks item b - 1; bytes outside 1..116
// are ignored; everything else is unchecked.
[[nodiscard]] EffectChecks effectSelectionToList(std::string_view selection);
// List to EffectSelection: the numbers of the checked items, ascending.
[[nodiscard]] std::string listToEffectSelection(const EffectChecks& checks);

// The text of list item i (0-based): the name of effect i + 1.
[[nodiscard]] std::string_view effectItemText(int index);

}  // namespace lantern::settings
