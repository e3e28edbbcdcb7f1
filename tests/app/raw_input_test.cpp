/*
 * Checks how platform raw key and button events turn into the input kinds and keys that the exit
 * rules judge, and how SeenInputs drops an input that arrives twice at the same moment.
 * inputEventOf makes the InputEvent. decideInput then uses it to decide whether the show finishes.
 * SeenInputs sits beside them and is keyed by event and timestamp, so a raw copy of an input
 * already taken from the window is counted only once.
 */
#include <gtest/gtest.h>

#include "app/DeactivateScrSaver.h"
#include "app/SeenInputs.h"

namespace lantern::app {
namespace {

using platform::RawInput;
namespace ks = platform::keysym;

// The third field is where button() puts the button number, so it is 0 for keys; the last field is
// the same for every case, so the cases differ only in type, symbol and Alt.
RawInput key(RawInput::Type t, std::uint32_t sym, bool alt = false) { return {t, sym, 0, alt, 1000}; }
RawInput button(int b) { return {RawInput::Type::ButtonPress, 0, b, false, 1000}; }

TEST(RawInput, MapsToTheInputKindsOfTheRules) {
  constexpr auto Press = RawInput::Type::KeyPress;
  constexpr auto Release = RawInput::Type::KeyRelease;
  struct Case {
    const char* what;
    RawInput raw;
    InputKind kind;
    InputKey key;
  };
  // Two things make a key a system key: Escape pressed with Alt, or F10 pressed or released.
  // Buttons 1 to 3 are presses, while wheel and extra buttons such as 4 and 8 map to Other. A
  // symbol of 0 still counts as a key down.
  const Case cases[] = {
      {"space", key(Press, 0x20), InputKind::KeyDown, InputKey::Other},
      {"Return released", key(Release, 0xff0d), InputKind::KeyUp, InputKey::Other},
      {"Esc", key(Press, ks::kEscape), InputKind::KeyDown, InputKey::Escape},
      {"F1", key(Press, ks::kF1), InputKind::KeyDown, InputKey::F1},
      {"F2 released", key(Release, ks::kF2), InputKind::KeyUp, InputKey::F2},
      {"Alt+Esc is a system key", key(Press, ks::kEscape, true), InputKind::SysKeyDown, InputKey::Escape},
      {"F10 is a system key", key(Press, ks::kF10), InputKind::SysKeyDown, InputKey::Other},
      {"F10 released", key(Release, ks::kF10), InputKind::SysKeyUp, InputKey::Other},
      {"a key the keymap does not name", key(Press, 0), InputKind::KeyDown, InputKey::Other},
      {"left", button(1), InputKind::MouseButtonDown, InputKey::None},
      {"middle", button(2), InputKind::MouseButtonDown, InputKey::None},
      {"right", button(3), InputKind::MouseButtonDown, InputKey::None},
      {"wheel", button(4), InputKind::Other, InputKey::None},
      {"back button", button(8), InputKind::Other, InputKey::None},
  };
  for (const Case& c : cases) {
    const InputEvent in = inputEventOf(c.raw);
    EXPECT_EQ(in.kind, c.kind) << c.what;
    EXPECT_EQ(in.key, c.key) << c.what;
  }
  // Esc pressed over a movie ends the show with only Esc allowed, as it does
  // over the saver's own window.
  InputContext escOnly{{false, false, false, true}, {}, false, false};
  EXPECT_TRUE(decideInput(inputEventOf(key(Press, ks::kEscape)), escOnly).finish);
  EXPECT_FALSE(decideInput(inputEventOf(key(Press, 0x20)), escOnly).finish);
}

TEST(SeenInputs, AnInputThatCameBothWaysCountsOnce) {
  const InputEvent space{InputKind::KeyDown, InputKey::Other, {}, {}};
  const InputEvent spaceUp{InputKind::KeyUp, InputKey::Other, {}, {}};
  const InputEvent escape{InputKind::KeyDown, InputKey::Escape, {}, {}};
  const InputEvent click{InputKind::MouseButtonDown, InputKey::None, {}, {}};
  const InputEvent move{InputKind::MouseMove, InputKey::None, {1, 1}, {1, 1}};
  SeenInputs seen;
  // The first sight of an input at a timestamp returns false. The same kind and key at the same
  // timestamp then returns true.
  EXPECT_FALSE(seen.seenBefore(space, 500));
  EXPECT_TRUE(seen.seenBefore(space, 500)) << "its raw copy";
  // A release at the same moment has a different kind, so it is not a copy of the press. The same
  // goes for Escape, which differs in key.
  EXPECT_FALSE(seen.seenBefore(spaceUp, 500)) << "the release of the same moment";
  EXPECT_FALSE(seen.seenBefore(escape, 500)) << "another key of the same moment";
  EXPECT_FALSE(seen.seenBefore(space, 501)) << "the next press";
  const InputEvent sysSpace{InputKind::SysKeyDown, InputKey::Other, {}, {}};
  // SysKeyDown at 501 counts as a copy of the KeyDown already seen at 501, so the Alt flag that
  // only one copy carried is ignored.
  EXPECT_TRUE(seen.seenBefore(sysSpace, 501)) << "Alt seen by one copy only";
  EXPECT_FALSE(seen.seenBefore(click, 700));
  EXPECT_TRUE(seen.seenBefore(click, 700));
  // Never copies: events of the program's own making, and moves.
  EXPECT_FALSE(seen.seenBefore(space, 0));
  EXPECT_FALSE(seen.seenBefore(space, 0));
  EXPECT_FALSE(seen.seenBefore(move, 900));
  EXPECT_FALSE(seen.seenBefore(move, 900));
  // Old inputs are forgotten: the memory stays small.
  for (std::uint32_t t = 1000; t < 1100; ++t) EXPECT_FALSE(seen.seenBefore(space, t));
  EXPECT_TRUE(seen.seenBefore(space, 1099));
  EXPECT_FALSE(seen.seenBefore(space, 1000));
}

}  // namespace
}  // namespace lantern::app
