#pragma once
// What the command line and the environment ask the program to do.
//
// The screen saver letters come from the first argument: upper-cased, its
// first character dropped, the next one kept ("/s", "-S", "/s:123" -> "S").
// "P" previews inside the window given as second argument, "S" runs the
// saver, "A" (password change) does nothing, anything else configures.
//
// X11 screen saver hosts use other conventions, recognised anywhere on the
// command line: "--window-id ID" (also "-window-id ID", "--window-id=ID")
// names the window to draw into; "--root"/"-root" asks for the saver in the
// window of the XSCREENSAVER_WINDOW variable, or in our own full-screen
// windows when it is not set. The variable alone (no arguments, or the saver
// letter) means the same. An explicit --window-id wins over the variable.
// Window ids are decimal or 0x-prefixed hex.
//
// "--help" and "--version", anywhere on the line (but as the value of
// --window-id), print the usage or the version and end; --help wins.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/SaverMode.h"

namespace lantern::app {

using WindowId = std::uint32_t;  // an X11 window id

enum class LaunchAction { Configuration, Saver, Preview, PasswordChange, Help, Version };

struct LaunchDecision {
  LaunchAction action = LaunchAction::Configuration;
  std::string optionLetter;             // as the first argument gives it
  std::optional<WindowId> hostWindow;   // Saver: draw inside this window
  std::optional<WindowId> previewParent;  // Preview: become a child of this window
  std::string windowText;               // that window's id as it was given, for messages
  // Started as X11 screen saver hosts start savers (--root, --window-id or
  // XSCREENSAVER_WINDOW): nobody may be there to answer a message box.
  bool hostStarted = false;
  std::string error;                    // non-empty: the command line is unusable

  friend bool operator==(const LaunchDecision&, const LaunchDecision&) = default;
};

struct LaunchEnvironment {
  std::optional<std::string> xscreensaverWindow;  // XSCREENSAVER_WINDOW
};

// The option letter of the first argument ("" without arguments).
[[nodiscard]] std::string optionLetter(const std::vector<std::string>& args);

// "123" or "0x7b"; nullopt for anything else, for 0 and for values that do
// not fit 32 bits.
[[nodiscard]] std::optional<WindowId> parseWindowId(std::string_view text);

// args excludes the program name.
[[nodiscard]] LaunchDecision decideLaunch(const std::vector<std::string>& args,
                                          const LaunchEnvironment& env);

[[nodiscard]] std::optional<SaverMode> saverModeOf(LaunchAction action);

// A first argument that names no mode opens the configuration, as the letters
// rule says; the line warning about it ("" when the argument was a known one).
[[nodiscard]] std::string unknownOptionWarning(const std::vector<std::string>& args,
                                               const LaunchDecision& d);
// The usage text printed for a bad command line.
[[nodiscard]] std::string usageText(std::string_view program);
// What --help prints: the usage and what each form does.
[[nodiscard]] std::string helpText(std::string_view program);

}  // namespace lantern::app
