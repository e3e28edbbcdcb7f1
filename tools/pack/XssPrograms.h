#pragma once
// The "programs" list of an xscreensaver resource file (~/.xscreensaver, or
// "*programs" in the app-defaults file), edited as text so that every other
// line of the file stays as it was.
//
// The list is one resource value spread over lines joined by a trailing
// backslash; entries are separated by the two characters "\n". One entry:
//   [-] [VISUAL:] ["Pretty name"] command arguments
// ("-" marks it disabled). xscreensaver's settings dialog rewrites the whole
// list when it saves, wrapping a long entry over several joined lines (the
// pretty name on one, the command on the next); an entry is replaced or
// removed with all of its lines, as long as no other entry shares them.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lantern::pack {

struct XssProgram {
  bool enabled = true;
  std::string visual;   // "GL", "default", ... or empty
  std::string name;     // the quoted pretty name, or empty
  std::string command;  // the command line
  friend bool operator==(const XssProgram&, const XssProgram&) = default;
};

// "programs" for ~/.xscreensaver, "*programs" for the app-defaults file.
inline constexpr std::string_view kUserProgramsKey = "programs";
inline constexpr std::string_view kSystemProgramsKey = "*programs";

// The entry as it is written in the list.
[[nodiscard]] std::string formatProgram(const XssProgram& p);
// The program an entry runs: the first word of its command, quotes removed.
[[nodiscard]] std::string programOf(std::string_view command);

// Every entry of the file's programs list, in order.
[[nodiscard]] std::vector<XssProgram> programsOf(std::string_view file);

// The file with `entry` in its programs list: an entry that runs the same
// program is replaced in place (keeping whether the user disabled it), else
// the entry is added at the end; a file without the list gets one (key).
[[nodiscard]] std::string withProgram(std::string_view file, const XssProgram& entry, std::string_view key);

// The file without the entries that run `program`; nullopt when none did.
[[nodiscard]] std::optional<std::string> withoutProgram(std::string_view file, std::string_view program);

// A pretty name that cannot break the entry: no double quote, no
// backslash, no control character, surrounding blanks trimmed.
[[nodiscard]] std::string safePrettyName(std::string_view title);

// A path as one word of a command that xscreensaver may hand to /bin/sh:
// as it is when it holds only plain characters, else in single quotes.
// nullopt for a path with a quote, a backslash or a control character.
[[nodiscard]] std::optional<std::string> shellWord(std::string_view path);

}  // namespace lantern::pack
