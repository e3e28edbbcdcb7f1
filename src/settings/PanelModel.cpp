/*
 * Keeps the configuration panel's radio groups, check boxes, ranged values and effect list
 * consistent as plain data. A click changes one control in the model and then runs that control's
 * handler, which derives the integer tags that settings are read back from. The show functions go
 * the other way: they set controls from a stored value and rerun the same handlers, so the tags
 * always match the radios. Two small tables tie the size radios to their tags, and the Stretch
 * values 0..5 to the radios they check.
 */
#include "settings/PanelModel.h"

#include <algorithm>

namespace lantern::settings {
namespace {

struct SizeRow {
  SizeRadio radio;
  int tag;
  bool positionApplies;  // the position group is enabled and counts in Stretch
};

// Tag 3 is skipped because Stretch adds a position tag of 0 or 1 to 2 or 4, so keep size with a
// random position gives 3.
constexpr std::array<SizeRow, 4> kSizeRows = {{
    {SizeRadio::Resize, 0, false},
    {SizeRadio::Stretch, 1, false},
    {SizeRadio::KeepSize, 2, true},
    {SizeRadio::ResizeBig, 4, true},
}};

// Null for SizeRadio::None, the one radio that has no row.
const SizeRow* sizeRow(SizeRadio r) {
  for (const SizeRow& row : kSizeRows)
    if (row.radio == r) return &row;
  return nullptr;
}

// The radios a Stretch value checks; PositionRadio::None leaves the position
// radios as they are.
struct StretchRow {
  SizeRadio size;
  PositionRadio position;
};

// Indexed by the Stretch value; each entry's size tag plus its position tag gives back its index,
// e.g. entry 3 is keep size (2) plus random (1).
constexpr std::array<StretchRow, 6> kStretchRows = {{
    {SizeRadio::Resize, PositionRadio::None},
    {SizeRadio::Stretch, PositionRadio::None},
    {SizeRadio::KeepSize, PositionRadio::Center},
    {SizeRadio::KeepSize, PositionRadio::Random},
    {SizeRadio::ResizeBig, PositionRadio::Center},
    {SizeRadio::ResizeBig, PositionRadio::Random},
}};

constexpr std::array<CheckBox, 4> kExitBoxes = {CheckBox::ExitMouseMove, CheckBox::ExitMouseButton,
                                                CheckBox::ExitKeyboard, CheckBox::ExitEscape};

}  // namespace

void rbSizeResizeClick(PanelModel& m) {
  const SizeRow* row = sizeRow(m.size);
  // With no size radio checked, the position group is disabled and the size tag keeps its old
  // value.
  m.positionEnabled = row && row->positionApplies;
  if (row) m.sizeTag = row->tag;
}

void rbPosCenterClick(PanelModel& m) {
  if (m.position == PositionRadio::Center) m.positionTag = 0;
  if (m.position == PositionRadio::Random) m.positionTag = 1;
}

void rbSequentialClick(PanelModel& m) {
  switch (m.order) {
    case OrderRadio::Sequential: m.orderTag = 0; break;
    case OrderRadio::Random: m.orderTag = 1; break;
    case OrderRadio::Mixed: m.orderTag = 2; break;
    case OrderRadio::None: break;
  }
}

void cbExitKeyboardClick(PanelModel& m, CheckBox clicked) {
  bool any = std::any_of(kExitBoxes.begin(), kExitBoxes.end(),
                         [&](CheckBox b) { return m.checked(b); });
  // Checking the clicked box again undoes its toggle, so the last checked exit box cannot be
  // cleared.
  if (!any) m.setChecked(clicked, true);
}

void btnSelectAllClick(PanelModel& m) { m.effects.fill(true); }
void btnSelectNoneClick(PanelModel& m) { m.effects.fill(false); }

void clickOrder(PanelModel& m, OrderRadio r) {
  m.order = r;
  rbSequentialClick(m);
}

void clickSize(PanelModel& m, SizeRadio r) {
  m.size = r;
  rbSizeResizeClick(m);
}

void clickPosition(PanelModel& m, PositionRadio r) {
  if (!m.positionEnabled) return;  // a disabled group takes no clicks
  m.position = r;
  rbPosCenterClick(m);
}

void clickCheckBox(PanelModel& m, CheckBox b) {
  m.setChecked(b, !m.checked(b));
  // Only the four exit boxes run the exit handler; the other boxes just toggle.
  if (std::find(kExitBoxes.begin(), kExitBoxes.end(), b) != kExitBoxes.end())
    cbExitKeyboardClick(m, b);
}

void showSeconds(PanelModel& m, std::int32_t seconds) {
  m.seconds = std::clamp<std::int32_t>(seconds, kMinSeconds, kMaxSeconds);
}

void showEffectSpeed(PanelModel& m, std::int32_t speed) {
  m.effectSpeed = std::clamp<std::int32_t>(speed, kMinEffectSpeed, kMaxEffectSpeed);
}

void showDisplayOrder(PanelModel& m, std::int32_t order) {
  m.orderTag = order;
  // orderTag first takes the raw value, then the handler overwrites it from the radio, so e.g. 7
  // ends as Sequential with tag 0.
  m.order = order == 1 ? OrderRadio::Random : order == 2 ? OrderRadio::Mixed : OrderRadio::Sequential;
  rbSequentialClick(m);
}

std::int32_t displayOrderFromPanel(const PanelModel& m) { return m.orderTag; }

void showStretch(PanelModel& m, std::uint32_t stretch) {
  // Values of 6 and above leave both groups unchanged, but the handlers still rerun over the
  // current radios.
  if (stretch < kStretchRows.size()) {
    const StretchRow& row = kStretchRows[stretch];
    m.size = row.size;
    if (row.position != PositionRadio::None) m.position = row.position;
  }
  rbSizeResizeClick(m);
  rbPosCenterClick(m);
}

std::uint32_t stretchFromPanel(const PanelModel& m) {
  // Trace: ResizeBig with Random gives 4 + 1 = 5; Resize gives 0 whatever position tag is left
  // over from before.
  const bool positionCounts = m.sizeTag == 2 || m.sizeTag == 4;
  return static_cast<std::uint32_t>(m.sizeTag + (positionCounts ? m.positionTag : 0));
}

EffectChecks effectSelectionToList(std::string_view selection) {
  EffectChecks checks{};
  for (char c : selection) {
    // Goes through unsigned char so that bytes above 127 are not negative before the check.
    const int b = static_cast<unsigned char>(c);
    if (isEffectNumber(b)) checks[static_cast<std::size_t>(b - 1)] = true;
  }
  return checks;
}

std::string listToEffectSelection(const EffectChecks& checks) {
  std::string selection;
  for (std::size_t i = 0; i < checks.size(); ++i)
    if (checks[i]) selection += static_cast<char>(i + 1);
  return selection;
}

std::string_view effectItemText(int index) { return effectName(index + 1); }

}  // namespace lantern::settings
