#pragma once
// The D-Bus session bus that the toolkit's accessibility bridge joins at the
// first window. With no session bus to be found, libdbus starts one for the
// display (dbus-launch --autolaunch): a daemon no assistive program is on,
// started while the first window waits (a tenth of a second or more) and
// left running after the saver has ended.
namespace lantern::platform {

// Call before the application object exists. When no session bus is set
// ($DBUS_SESSION_BUS_ADDRESS), none listens at its usual place
// ($XDG_RUNTIME_DIR/bus) and none was started for this display before, the
// session bus is marked disabled for this process and the programs it
// starts, so that none is launched. Where a bus exists nothing changes.
void avoidSessionBusLaunch();

}  // namespace lantern::platform
