#pragma once
// The user's own folders, as the XDG base directories name them. A variable
// that is unset, empty or not an absolute path counts as unset.
#include <string>

namespace lantern::payload {

// The variable's folder without trailing '/'; "" when it does not name one.
[[nodiscard]] std::string folderFromEnvironment(const char* variable);

// $HOME, else the home folder of the password database; "" without either.
[[nodiscard]] std::string homeFolder();

// Where the program keeps the user's data (the wallpaper file, the user's
// installed savers): $XDG_DATA_HOME/lanternslide, else
// ~/.local/share/lanternslide; no trailing '/'; not created here.
[[nodiscard]] std::string userDataFolder();

}  // namespace lantern::payload
