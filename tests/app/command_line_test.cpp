/*
 * Checks the launch parsing with tables of cases: `optionLetter` and `parseWindowId` on their own,
 * then `decideLaunch` on the arguments plus an optional environment value, then
 * `unknownOptionWarning` on the arguments and their decision. The helpers `make`, `hosted` and
 * `failureOf` build whole expected decisions, so each case compares every field of
 * `LaunchDecision` at once.
 */
#include <gtest/gtest.h>

#include "app/CommandLine.h"

namespace lantern::app {
namespace {

// The letter is the first argument's second character, upper-cased, whatever the first one is:
// "xa" gives "A", "--root" gives "-", "/s:123" gives "S", and "s", "/" or no argument give "".
// Later arguments never count.
TEST(CommandLine, OptionLetterOfTheFirstArgument) {
  struct Case { std::vector<std::string> args; const char* letter; };
  const Case cases[] = {
      {{"/s"}, "S"},     {{"-S"}, "S"},        {{"/s:123"}, "S"}, {{"/c:1234"}, "C"},
      {{}, ""},          {{"/"}, ""},          {{"s"}, ""},       {{"/p", "77"}, "P"},
      {{"xa", "/s"}, "A"}, {{"--root"}, "-"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(optionLetter(c.args), c.letter) << (c.args.empty() ? "(none)" : c.args[0]);
}

TEST(CommandLine, WindowIds) {
  // Accepted ids are decimal or 0x/0X hex, nonzero and within 32 bits: "4294967295" passes while
  // "4294967296" and "0x100000000" fail. Signs, spaces, a bare "0x" and trailing letters also give
  // no id.
  struct Case { const char* text; std::optional<WindowId> id; };
  const Case cases[] = {
      {"1234", 1234},  {"0x4a0000b", 0x4a0000b}, {"0X1F", 0x1F}, {"4294967295", 0xFFFFFFFFu},
      {"0", {}},       {"0x", {}},  {"", {}},     {"12ab", {}},   {"-5", {}},
      {"4294967296", {}}, {"0x100000000", {}},   {" 12", {}},    {"99999999999999999999999", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(parseWindowId(c.text), c.id) << c.text;
}

// `text`: the window id as given, which messages repeat.
LaunchDecision make(LaunchAction a, std::string letter, std::optional<WindowId> host = {},
                    std::optional<WindowId> parent = {}, std::string text = {}) {
  // Fields not set here keep their default values, and the whole-value comparison checks them too.
  LaunchDecision d;
  d.action = a;
  d.optionLetter = std::move(letter);
  d.hostWindow = host;
  d.previewParent = parent;
  d.windowText = std::move(text);
  return d;
}

// Started the way screen saver hosts start savers.
LaunchDecision hosted(LaunchDecision d) {
  d.hostStarted = true;
  return d;
}

LaunchDecision failureOf(std::string message) {
  // Only the error is set, so a failed launch must leave the action and letter at their defaults
  // to match.
  LaunchDecision d;
  d.error = std::move(message);
  return d;
}

// The second input is an optional environment value. A window id in it makes a hosted Saver when
// there is no letter or the letter is S, while other letters ignore it and an empty value counts
// as absent. An explicit --window-id wins over it, so "--window-id=42" with "7" gives window 42.
TEST(CommandLine, LaunchDecisions) {
  using A = LaunchAction;
  const std::optional<std::string> noEnv;
  struct Case {
    std::vector<std::string> args;
    std::optional<std::string> env;
    LaunchDecision want;
  };
  const Case cases[] = {
      // The screen saver letters.
      {{}, noEnv, make(A::Configuration, "")},
      {{"/c"}, noEnv, make(A::Configuration, "C")},
      {{"/c:1234"}, noEnv, make(A::Configuration, "C")},
      {{"/x"}, noEnv, make(A::Configuration, "X")},
      {{"/s"}, noEnv, make(A::Saver, "S")},
      {{"-S:9"}, noEnv, make(A::Saver, "S")},
      {{"/a"}, noEnv, make(A::PasswordChange, "A")},
      {{"/p", "1234"}, noEnv, make(A::Preview, "P", {}, 1234, "1234")},
      {{"/p", "0x2e00004"}, noEnv, make(A::Preview, "P", {}, 0x2e00004, "0x2e00004")},
      {{"/p"}, noEnv, make(A::Preview, "P")},
      {{"/p", "window"}, noEnv, make(A::Preview, "P")},
      {{"/p", "0"}, noEnv, make(A::Preview, "P")},
      // X11 host conventions.
      {{"--root"}, noEnv, hosted(make(A::Saver, "-"))},
      {{"-root"}, std::string("0x600003"), hosted(make(A::Saver, "R", 0x600003, {}, "0x600003"))},
      {{"--root"}, std::string("6291459"), hosted(make(A::Saver, "-", 6291459, {}, "6291459"))},
      {{}, std::string("0x600003"), hosted(make(A::Saver, "", 0x600003, {}, "0x600003"))},
      {{}, std::string(""), make(A::Configuration, "")},
      {{"/s"}, std::string("77"), hosted(make(A::Saver, "S", 77, {}, "77"))},
      {{"--window-id", "0x1c00007"}, noEnv, hosted(make(A::Saver, "-", 0x1c00007, {}, "0x1c00007"))},
      {{"-window-id", "42"}, std::string("0x600003"), hosted(make(A::Saver, "W", 42, {}, "42"))},
      {{"--root", "--window-id=42"}, std::string("7"), hosted(make(A::Saver, "-", 42, {}, "42"))},
      // --help and --version anywhere end at once; --help wins; the value of
      // --window-id is not an option.
      {{"--help"}, noEnv, make(A::Help, "-")},
      {{"/s", "--version"}, std::string("0x600003"), make(A::Version, "S")},
      {{"--version", "--root", "--help"}, noEnv, make(A::Help, "-")},
      {{"--window-id", "--help"}, noEnv, failureOf("--window-id needs a window id, got '--help'")},
      {{"-help"}, noEnv, make(A::Configuration, "H")},
      // Explicit letters other than S leave the variable alone.
      {{"/c"}, std::string("0x600003"), make(A::Configuration, "C")},
      {{"/p", "5"}, std::string("0x600003"), make(A::Preview, "P", {}, 5, "5")},
  };
  for (const Case& c : cases) {
    // `{c.env}` passes the case's environment value, absent or not, as the launch's environment.
    const LaunchDecision got = decideLaunch(c.args, {c.env});
    EXPECT_EQ(got, c.want) << (c.args.empty() ? "(none)" : c.args[0]) << " env "
                           << c.env.value_or("-") << " error '" << got.error << "'";
  }
}

// The known letters C, S, P, A and the "--root" form stay silent. Others warn even when they still
// launch, as "/x" does into Configuration, and the warning must quote the first argument.
TEST(CommandLine, UnknownFirstArgumentsAreWarnedAbout) {
  struct Case { std::vector<std::string> args; bool warned; };
  const Case cases[] = {
      {{}, false},       {{"/c"}, false},   {{"/c:1234"}, false}, {{"/s"}, false},
      {{"/p", "5"}, false}, {{"/a"}, false}, {{"--root"}, false}, {{"/x"}, true},
      {{"-help"}, true}, {{"--fullscreen"}, true}, {{"photo.jpg"}, true},
  };
  for (const Case& c : cases) {
    const std::string w = unknownOptionWarning(c.args, decideLaunch(c.args, {}));
    EXPECT_EQ(!w.empty(), c.warned) << (c.args.empty() ? "(none)" : c.args[0]);
    if (c.warned) {
      EXPECT_NE(w.find(c.args[0]), std::string::npos) << w;
    }
  }
}

// A malformed or zero window id is an error whether it comes from the arguments or the
// environment. A bad --window-id is not covered by a valid environment id: "zz" with "0x600003"
// still fails.
TEST(CommandLine, UnusableWindowIdsAreErrors) {
  const std::optional<std::string> noEnv;
  struct Case { std::vector<std::string> args; std::optional<std::string> env; };
  const Case cases[] = {
      {{"--window-id"}, noEnv},
      {{"--window-id", "zz"}, std::string("0x600003")},
      {{"--window-id="}, noEnv},
      {{"-window-id", "0"}, noEnv},
      {{"--root"}, std::string("root")},
      {{"/s"}, std::string("0x")},
  };
  for (const Case& c : cases) {
    const LaunchDecision got = decideLaunch(c.args, {c.env});
    EXPECT_FALSE(got.error.empty()) << (c.args.empty() ? "(none)" : c.args[0]);
    // A failed decision must carry no host window, not even one the environment supplied.
    EXPECT_FALSE(got.hostWindow.has_value());
  }
}

}  // namespace
}  // namespace lantern::app
