// The settings table, reading over the payload's defaults, the panel model
// and writing on close, with a store in memory.
#include <gtest/gtest.h>

#include <set>

#include "payload/Records.h"
#include "settings/PanelModel.h"
#include "settings/SettingsKey.h"
#include "settings/SettingsRead.h"
#include "settings/SettingsTable.h"
#include "settings/SettingsWrite.h"

namespace lantern::settings {
namespace {

using payload::PayloadHeader;
using payload::TSCVarSizeInfo;

// A builder's defaults that differ from every zero-initialised field.
struct Defaults {
  PayloadHeader header;
  TSCVarSizeInfo extra;
  Defaults() {
    header.Seconds = 7;
    header.Stretch = 3;
    header.DisplayOrder = 2;
    header.DesktopStart = true;
    header.Loop = true;
    header.Mute = false;
    header.ShuffleMelody = true;
    header.EffectSpeed = 6;
    header.PlayOneRandom = true;
    header.ExitMouseMove = false;
    header.ExitMouseButton = true;
    header.ExitKeyboard = false;
    header.ExitESC = true;
    extra[payload::ExtraString::Title] = "Sea Shore";
    // These are three effect numbers in no order. The panel checks items 4, 1 and 115 for them,
    // and closing writes them back sorted.
    extra[payload::ExtraString::Effect] = std::string("\x05\x02\x74", 3);
  }
};

// Reads as the program does at start, then writes as the panel does on close.
PanelModel readIntoPanel(SettingsStore& store, Defaults& d) {
  // Only the panel is kept from the outcome; the settings and the damage flag are dropped.
  return readSettings(store, d.header, d.extra, payload::ReadMode::Configuration).panel;
}

// std::get throws if the value is not an integer, and at throws if the name is missing, so a wrong
// type or an absent value fails the test.
std::int32_t intValue(const KeyValues& k, const std::string& name) {
  return std::get<std::int32_t>(k.at(name));
}

TEST(SettingsTable, DeclaresTheFourteenValuesInStoreOrder) {
  std::vector<std::string_view> names;
  for (const SettingDecl& d : settingsTable()) names.push_back(d.valueName);
  const std::vector<std::string_view> expected = {
      "Seconds",     "Stretch",       "DisplayOrder",  "DesktopStart",    "Loop",
      "Mute",        "ShuffleMelody", "Effect",        "EffectSpeed",     "PlayOneRandom",
      "ExitMouseMove", "ExitMouseButton", "ExitKeyboard", "ExitESC"};
  // The order matters beyond this test: the result of valuesFromPanel is later indexed by
  // position, with Seconds at 0, Stretch at 1, DisplayOrder at 2 and EffectSpeed at 8.
  EXPECT_EQ(names, expected);
}

// Each declared header offset is where the declared header field lands in
// the serialised 164-byte header.
TEST(SettingsTable, HeaderOffsetsMatchTheFields) {
  // Each declaration with an offset gets one distinctive value, written through storeIntoPayload
  // into a fresh header. The byte at its offset must hold that value, and exactly one byte may
  // differ from a zero header. A value that lands in another field, or spreads over two bytes,
  // fails.
  for (const SettingDecl& d : settingsTable()) {
    // A negative offset marks a value kept outside the header, and only a text setting may have
    // one.
    if (d.headerOffset < 0) {
      EXPECT_EQ(d.kind, SettingKind::Text) << d.name;
      continue;
    }
    PayloadHeader h;
    TSCVarSizeInfo extra;
    SaverSettings s;
    assignStoredValue(d, std::int32_t{d.kind == SettingKind::Bool ? 1 : 0x5A}, s);
    storeIntoPayload(s, h, extra);
    const auto bytes = payload::serialise(h);
    const std::uint8_t want = d.kind == SettingKind::Bool ? 1 : 0x5A;
    EXPECT_EQ(bytes[static_cast<std::size_t>(d.headerOffset)], want) << d.name;
    const auto zero = payload::serialise(PayloadHeader{});
    int differing = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) differing += bytes[i] != zero[i];
    EXPECT_EQ(differing, 1) << d.name << ": other settings' fields changed too";
  }
}

TEST(SettingsKey, TitleFollowsTheProductKey) {
  struct Case { std::string title, key; };
  // The title is appended after a backslash as it stands, with no cleanup of path parts or
  // newlines. An empty title gives the product key without a trailing separator.
  for (const Case& c : {Case{"", "\\Software\\Tarnwickel"},
                        Case{"Sea Shore", "\\Software\\Tarnwickel\\Sea Shore"},
                        Case{"../x/.\n", "\\Software\\Tarnwickel\\../x/.\n"}})
    EXPECT_EQ(settingsKeyFor(c.title), c.key);
}

TEST(ReadSettings, FreshUserShowsDefaultsAndCloseWritesAllFourteen) {
  MemorySettingsStore store;
  Defaults d;
  const SettingsReadOutcome out =
      readSettings(store, d.header, d.extra, payload::ReadMode::Configuration);
  // With nothing stored, the settings equal the payload defaults. The expected value is built from
  // fresh Defaults, so any change to d would show.
  EXPECT_EQ(out.settings, defaultsFromPayload(Defaults().header, Defaults().extra));
  EXPECT_FALSE(out.damage);

  const PanelModel& m = out.panel;
  EXPECT_EQ(m.seconds, 7);
  EXPECT_EQ(m.order, OrderRadio::Mixed);
  // Stretch 3 maps to keep-size with a random position, and it enables the position group.
  EXPECT_EQ(m.size, SizeRadio::KeepSize);
  EXPECT_EQ(m.position, PositionRadio::Random);
  EXPECT_TRUE(m.positionEnabled);
  EXPECT_EQ(m.effectSpeed, 6);
  // The effect bytes 5, 2 and 0x74 check items 4, 1 and 115, because effect numbers count from one
  // and list items count from zero.
  EXPECT_TRUE(m.effects[1] && m.effects[4] && m.effects[115]);
  EXPECT_EQ(std::count(m.effects.begin(), m.effects.end(), true), 3);
  EXPECT_TRUE(m.checked(CheckBox::Desktop));
  EXPECT_TRUE(m.checked(CheckBox::Shuffle));
  EXPECT_FALSE(m.checked(CheckBox::Mute));
  EXPECT_TRUE(m.checked(CheckBox::ExitEscape));
  EXPECT_FALSE(m.checked(CheckBox::ExitKeyboard));
  EXPECT_EQ(m.title, "Sea Shore");

  // Closing writes all fourteen values under the title's key even though the store held none. The
  // effect text comes back sorted in ascending order.
  ASSERT_TRUE(writeSettingsFromPanel(store, d.extra.Title(), m).ok);
  const KeyValues& k = store.keys.at("\\Software\\Tarnwickel\\Sea Shore");
  ASSERT_EQ(k.size(), 14u);
  EXPECT_EQ(intValue(k, "Seconds"), 7);
  EXPECT_EQ(intValue(k, "Stretch"), 3);
  EXPECT_EQ(intValue(k, "DisplayOrder"), 2);
  EXPECT_EQ(intValue(k, "DesktopStart"), 1);
  EXPECT_EQ(intValue(k, "Mute"), 0);
  EXPECT_EQ(std::get<std::string>(k.at("Effect")), std::string("\x02\x05\x74", 3));
  EXPECT_EQ(intValue(k, "EffectSpeed"), 6);
  EXPECT_EQ(intValue(k, "ExitMouseButton"), 1);
  EXPECT_EQ(intValue(k, "ExitESC"), 1);
}

TEST(ReadSettings, StoredValuesOverrideDefaultsAndMissingOnesKeepThem) {
  MemorySettingsStore store;
  // SomethingElse is not a declared value, so its unsupported type raises no error; only declared
  // names are type-checked.
  store.keys["\\Software\\Tarnwickel\\Sea Shore"] = {
      {"Seconds", std::int32_t{42}}, {"Mute", std::int32_t{5}}, {"Effect", std::string("\x09")},
      {"SomethingElse", OtherType{"boolean"}}};
  Defaults d;
  const SettingsReadOutcome out =
      readSettings(store, d.header, d.extra, payload::ReadMode::Configuration);
  SaverSettings want = defaultsFromPayload(Defaults().header, Defaults().extra);
  want.Seconds = 42;
  want.Mute = true;  // any value but 0 is true
  want.EffectSelection = "\x09";
  EXPECT_EQ(out.settings, want);
  // The outcome is the working copy; the payload's header and extra data
  // stay as stored.
  EXPECT_EQ(d.header, Defaults().header);
  EXPECT_EQ(d.extra, Defaults().extra);
}

TEST(ReadSettings, WrongTypeFailsWithTheValueNamed) {
  struct Case { std::string name; StoreValue value; std::string says; };
  // Each case uses a fresh store that holds one wrongly typed value. The message must name the
  // value and the kind found, and it must also contain the title.
  for (const Case& c : {Case{"Seconds", std::string("10"), "\"Seconds\" is a text"},
                        Case{"Effect", std::int32_t{3}, "\"Effect\" is an integer"},
                        Case{"ExitESC", OtherType{"boolean"}, "\"ExitESC\" is boolean"},
                        Case{"Stretch", OtherType{"fractional number"}, "fractional"}}) {
    MemorySettingsStore store;
    store.keys["\\Software\\Tarnwickel\\Sea Shore"] = {{c.name, c.value}};
    Defaults d;
    try {
      (void)readSettings(store, d.header, d.extra, payload::ReadMode::Configuration);
      ADD_FAILURE() << c.name << " read without error";
    } catch (const WrongValueType& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("Sea Shore"), std::string::npos) << e.what();
    }
  }
}

TEST(ReadSettings, ValuesBeyondThePanelsRangesReachTheShowUnchanged) {
  MemorySettingsStore store;
  store.keys["\\Software\\Tarnwickel\\Sea Shore"] = {{"Seconds", std::int32_t{0}},
                                                     {"EffectSpeed", std::int32_t{25}},
                                                     {"Stretch", std::int32_t{-1}},
                                                     {"DisplayOrder", std::int32_t{7}}};
  Defaults d;
  const SettingsReadOutcome out =
      readSettings(store, d.header, d.extra, payload::ReadMode::Saver);
  EXPECT_EQ(out.settings.Seconds, 0);
  EXPECT_EQ(out.settings.EffectSpeed, 25);
  // The stored -1 reaches the unsigned Stretch field as its 32-bit pattern.
  EXPECT_EQ(out.settings.Stretch, 0xFFFFFFFFu);
  EXPECT_EQ(out.settings.DisplayOrder, 7);
  // The panel's controls hold their own ranges.
  EXPECT_EQ(out.panel.seconds, 1);
  EXPECT_EQ(out.panel.effectSpeed, 10);
  // Stretch -1 is outside the stretch table and order 7 is outside the radios. So a fresh panel
  // keeps no size radio and falls back to sequential order.
  EXPECT_EQ(out.panel.size, SizeRadio::None);
  EXPECT_EQ(out.panel.order, OrderRadio::Sequential);
  // Writing back the clamped panel stores 1, 0, 0 and 10, not the values that were read.
  const NamedValues written = valuesFromPanel(out.panel);
  EXPECT_EQ(std::get<std::int32_t>(written[0].second), 1);   // Seconds
  EXPECT_EQ(std::get<std::int32_t>(written[1].second), 0);   // Stretch
  EXPECT_EQ(std::get<std::int32_t>(written[2].second), 0);   // DisplayOrder
  EXPECT_EQ(std::get<std::int32_t>(written[8].second), 10);  // EffectSpeed
}

TEST(PanelModel, StretchToRadiosPositionGroupAndBack) {
  struct Case {
    std::uint32_t stretch;
    SizeRadio size;
    PositionRadio position;
    bool positionEnabled;
    std::uint32_t written;
  };
  // In this table, values 2 to 5 pair a size with a position, with even values giving Center and
  // odd values giving Random. Values 0 and 1 leave the position unset and disabled. 7 is outside
  // the table: a fresh model shows no size radio and writes 0.
  for (const Case& c : {Case{0, SizeRadio::Resize, PositionRadio::None, false, 0},
                        Case{1, SizeRadio::Stretch, PositionRadio::None, false, 1},
                        Case{2, SizeRadio::KeepSize, PositionRadio::Center, true, 2},
                        Case{3, SizeRadio::KeepSize, PositionRadio::Random, true, 3},
                        Case{4, SizeRadio::ResizeBig, PositionRadio::Center, true, 4},
                        Case{5, SizeRadio::ResizeBig, PositionRadio::Random, true, 5},
                        Case{7, SizeRadio::None, PositionRadio::None, false, 0}}) {
    PanelModel m;
    showStretch(m, c.stretch);
    EXPECT_EQ(m.size, c.size) << c.stretch;
    EXPECT_EQ(m.position, c.position) << c.stretch;
    EXPECT_EQ(m.positionEnabled, c.positionEnabled) << c.stretch;
    EXPECT_EQ(stretchFromPanel(m), c.written) << c.stretch;
  }
}

TEST(PanelModel, StretchValueOutOfTableKeepsThePreviousRadios) {
  PanelModel m;
  showStretch(m, 5);
  // 9 is outside the table, so the radios set for 5 stay and the written value is still 5. The 7
  // case above ends at None only because its model was fresh.
  showStretch(m, 9);
  EXPECT_EQ(m.size, SizeRadio::ResizeBig);
  EXPECT_EQ(m.position, PositionRadio::Random);
  EXPECT_EQ(stretchFromPanel(m), 5u);
}

TEST(PanelModel, PositionCountsOnlyForKeepSizeAndResizeIfTooBig) {
  MemorySettingsStore store;
  Defaults d;
  // Stretch 0 starts with Resize, whose position group is disabled.
  d.header.Stretch = 0;
  PanelModel m = readIntoPanel(store, d);
  clickSize(m, SizeRadio::KeepSize);
  EXPECT_TRUE(m.positionEnabled);
  clickPosition(m, PositionRadio::Random);
  // KeepSize with Random gives 3, as in the stretch table.
  EXPECT_EQ(stretchFromPanel(m), 3u);
  clickSize(m, SizeRadio::Resize);
  EXPECT_FALSE(m.positionEnabled);
  // With Resize picked, the Random position no longer counts, so 0 is written.
  ASSERT_TRUE(writeSettingsFromPanel(store, d.extra.Title(), m).ok);
  EXPECT_EQ(intValue(store.keys.at(settingsKeyFor("Sea Shore")), "Stretch"), 0);

  Defaults again;
  const PanelModel back = readIntoPanel(store, again);
  EXPECT_EQ(back.size, SizeRadio::Resize);
  EXPECT_FALSE(back.positionEnabled);
}

TEST(PanelModel, DisplayOrderToRadiosAndBack) {
  struct Case { std::int32_t stored; OrderRadio radio; std::int32_t written; };
  // Values outside 0 to 2, such as 7 or -3, show Sequential and are written as 0.
  for (const Case& c : {Case{0, OrderRadio::Sequential, 0}, Case{1, OrderRadio::Random, 1},
                        Case{2, OrderRadio::Mixed, 2}, Case{7, OrderRadio::Sequential, 0},
                        Case{-3, OrderRadio::Sequential, 0}}) {
    PanelModel m;
    showDisplayOrder(m, c.stored);
    EXPECT_EQ(m.order, c.radio) << c.stored;
    EXPECT_EQ(displayOrderFromPanel(m), c.written) << c.stored;
  }
  PanelModel m;
  showDisplayOrder(m, 0);
  clickOrder(m, OrderRadio::Mixed);
  EXPECT_EQ(displayOrderFromPanel(m), 2);
}

TEST(PanelModel, EffectSelectionToListAndBack) {
  struct Case { std::string stored; std::vector<int> checkedItems; std::string written; };
  // 0xC8 is past the 116 effects, so it is dropped. The written text lists the checked numbers in
  // ascending order, one byte each.
  for (const Case& c : {Case{std::string("\x03\x01\xC8", 3), {0, 2}, std::string("\x01\x03", 2)},
                        Case{std::string("\x00\x74\x75\x74", 4), {115}, "\x74"},
                        Case{"", {}, ""},
                        Case{std::string("\x02\x02\x01", 3), {0, 1}, "\x01\x02"}}) {
    const EffectChecks checks = effectSelectionToList(c.stored);
    std::vector<int> got;
    for (int i = 0; i < kEffectCount; ++i)
      if (checks[static_cast<std::size_t>(i)]) got.push_back(i);
    EXPECT_EQ(got, c.checkedItems);
    EXPECT_EQ(listToEffectSelection(checks), c.written);
  }
}

TEST(PanelModel, SelectAllAndNone) {
  PanelModel m;
  btnSelectAllClick(m);
  const std::string all = listToEffectSelection(m.effects);
  ASSERT_EQ(all.size(), 116u);
  // Selecting all writes 116 bytes holding the effect numbers 1 to 116 in order.
  for (std::size_t i = 0; i < all.size(); ++i) EXPECT_EQ(static_cast<unsigned char>(all[i]), i + 1);
  btnSelectNoneClick(m);
  EXPECT_EQ(listToEffectSelection(m.effects), "");

  // No effect checked writes an empty text, not a missing value.
  MemorySettingsStore store;
  ASSERT_TRUE(writeSettingsFromPanel(store, "t", m).ok);
  EXPECT_EQ(std::get<std::string>(store.keys.at(settingsKeyFor("t")).at("Effect")), "");
}

TEST(PanelModel, EffectListItemsAreTheEffectNames) {
  // List item i shows effect number i + 1. The loop checks every row of the effect table against
  // its item.
  EXPECT_EQ(effectItemText(0), effectName(1));
  EXPECT_EQ(effectItemText(115), effectName(116));
  EXPECT_FALSE(effectItemText(115).empty());
  for (const EffectRow& row : kEffectTable) EXPECT_EQ(effectItemText(row.number - 1), row.name);
}

TEST(PanelModel, AtLeastOneExitConditionStaysOn) {
  // A fresh model starts with neither mouse exit checked, and the clicks below rely on that.
  PanelModel m;
  m.setChecked(CheckBox::ExitKeyboard, true);
  m.setChecked(CheckBox::ExitEscape, true);
  // Escape can be cleared because Keyboard is still on.
  clickCheckBox(m, CheckBox::ExitEscape);
  EXPECT_FALSE(m.checked(CheckBox::ExitEscape));
  clickCheckBox(m, CheckBox::ExitKeyboard);  // the last one: stays checked
  EXPECT_TRUE(m.checked(CheckBox::ExitKeyboard));
  clickCheckBox(m, CheckBox::ExitMouseMove);
  clickCheckBox(m, CheckBox::ExitKeyboard);  // another one is on now
  EXPECT_FALSE(m.checked(CheckBox::ExitKeyboard));
  EXPECT_TRUE(m.checked(CheckBox::ExitMouseMove));
  // Other check boxes are free.
  clickCheckBox(m, CheckBox::Mute);
  clickCheckBox(m, CheckBox::Mute);
  EXPECT_FALSE(m.checked(CheckBox::Mute));
}

TEST(PanelModel, SpinEditAndTrackBarHoldTheirRanges) {
  struct Case { std::int32_t in, seconds, speed; };
  // Seconds are kept within 1 to 60 and effect speed within 1 to 10; zero and negative values
  // become 1.
  for (const Case& c : {Case{-5, 1, 1}, Case{0, 1, 1}, Case{1, 1, 1}, Case{10, 10, 10},
                        Case{11, 11, 10}, Case{60, 60, 10}, Case{61, 60, 10}}) {
    PanelModel m;
    showSeconds(m, c.in);
    showEffectSpeed(m, c.in);
    EXPECT_EQ(m.seconds, c.seconds) << c.in;
    EXPECT_EQ(m.effectSpeed, c.speed) << c.in;
  }
}

TEST(PanelModel, TitleWebsiteAndTabsFromThePayload) {
  Defaults d;
  d.header.HideEffectsTab = true;
  d.header.HideBehaviorTab = true;
  // Tab visibility comes from the header's hide flags. The website is shown only when the extra
  // data holds a non-empty website, which Defaults does not.
  PanelModel m = controlsFromSettings(defaultsFromPayload(d.header, d.extra), d.header, d.extra);
  EXPECT_FALSE(m.websiteVisible);
  EXPECT_TRUE(m.tabShown(Tab::General));
  EXPECT_TRUE(m.tabShown(Tab::Position));
  EXPECT_FALSE(m.tabShown(Tab::Effects));
  EXPECT_TRUE(m.tabShown(Tab::Sound));
  EXPECT_FALSE(m.tabShown(Tab::Behavior));
  d.extra[payload::ExtraString::Website] = "example.org";
  m = controlsFromSettings(defaultsFromPayload(d.header, d.extra), d.header, d.extra);
  EXPECT_TRUE(m.websiteVisible);
}

TEST(WriteSettings, EmptyTitleWritesTheProductKey) {
  MemorySettingsStore store;
  Defaults d;
  // An empty title sends both the write and the later read to the product key itself.
  d.extra[payload::ExtraString::Title] = "";
  const PanelModel m = readIntoPanel(store, d);
  ASSERT_TRUE(writeSettingsFromPanel(store, d.extra.Title(), m).ok);
  std::set<std::string> keys;
  for (const auto& [k, v] : store.keys) keys.insert(k);
  EXPECT_EQ(keys, std::set<std::string>{"\\Software\\Tarnwickel"});
  // And it is read back from there.
  Defaults again;
  again.extra[payload::ExtraString::Title] = "";
  again.header.Seconds = 30;
  // The stored 7 beats the new default of 30, which shows that the read used the same key.
  EXPECT_EQ(readIntoPanel(store, again).seconds, 7);
}

}  // namespace
}  // namespace lantern::settings
