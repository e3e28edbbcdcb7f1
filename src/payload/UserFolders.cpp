/*
 * Resolves user folders from the environment, falling back from $XDG_DATA_HOME to $HOME to the
 * password database entry for the real user id.
 */
#include "payload/UserFolders.h"

#include <cstdlib>

#include <pwd.h>
#include <unistd.h>

namespace lantern::payload {

std::string folderFromEnvironment(const char* variable) {
  const char* v = std::getenv(variable);
  if (!v || v[0] != '/') return {};  // relative values are ignored, as XDG asks
  std::string s(v);
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

std::string homeFolder() {
  std::string h = folderFromEnvironment("HOME");
  if (!h.empty()) return h;
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return {};
}

std::string userDataFolder() {
  std::string data = folderFromEnvironment("XDG_DATA_HOME");
  if (data.empty()) data = homeFolder() + "/.local/share";
  return data + "/lanternslide";
}

}  // namespace lantern::payload
