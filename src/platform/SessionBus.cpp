/*
 * Keeps libdbus from launching a session bus when none can be found. avoidSessionBusLaunch stops
 * at the first sign that a bus exists, or that there is no display: a set address, a socket at the
 * runtime directory, an empty $DISPLAY, or an owned selection on the display. Only when none of
 * these holds does it write an address that fails at once. The display check, which opens an X
 * connection, comes last.
 */
#include "platform/SessionBus.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

namespace lantern::platform {
namespace {

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

bool runtimeBusExists() {
  const std::string dir = env("XDG_RUNTIME_DIR");
  struct stat st {};
  // A socket there that another user owns does not count.
  return !dir.empty() && stat((dir + "/bus").c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_uid == getuid();
}

std::string machineId() {
  for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
    std::ifstream in(path);
    std::string id;
    // The first file holding a non-empty word gives the id; >> stops at the first whitespace.
    if (in >> id && !id.empty()) return id;
  }
  return "";
}

// A bus launched for this display owns a selection named after the user and
// the machine; libdbus would find and join it.
bool launchedBusOnDisplay() {
  const passwd* user = getpwuid(getuid());
  const std::string id = machineId();
  if (!user || id.empty()) return false;
  const std::string name = std::string("_DBUS_SESSION_BUS_SELECTION_") + user->pw_name + "_" + id;
  // xcb_connect returns a connection object even when it fails, so xcb_disconnect is called in
  // every case.
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  bool owned = false;
  if (!xcb_connection_has_error(c)) {
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, std::uint16_t(name.size()), name.c_str()), nullptr),
        &std::free);
    if (atom && atom->atom != XCB_ATOM_NONE) {
      const std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
          xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom->atom), nullptr), &std::free);
      owned = owner && owner->owner != XCB_NONE;
    }
  }
  xcb_disconnect(c);
  return owned;
}

}  // namespace

void avoidSessionBusLaunch() {
  if (!env("DBUS_SESSION_BUS_ADDRESS").empty() || runtimeBusExists() || env("DISPLAY").empty() ||
      launchedBusOnDisplay())
    return;
  // An address of a kind nobody serves: connecting fails at once.
  setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
}

}  // namespace lantern::platform
