// Times how fast a running saver ends: stays connected to the display, asks
// the saver to end, and answers two figures in milliseconds from the moment
// the request went out:
//
//   saver_exit_probe key PID    presses and releases the space bar (XTest)
//   saver_exit_probe term PID   sends SIGTERM
//
// prints "WINDOW EXIT": WINDOW when the last of PID's mapped top-level
// windows was unmapped or destroyed (what the user sees; "-" when it had
// none), EXIT when the process had ended (a pidfd, so the probe need not be
// its parent). Status 1 when PID does not end within 20 seconds.
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <set>

namespace {

double nowMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

long windowPid(Display* display, Window w, Atom pidAtom) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  long pid = -1;
  if (XGetWindowProperty(display, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
          Success &&
      data && format == 32 && count == 1)
    pid = long(*reinterpret_cast<unsigned long*>(data));
  if (data) XFree(data);
  return pid;
}

int ignoreErrors(Display*, XErrorEvent*) { return 0; }  // a window that went away meanwhile

// The mapped children of the root that belong to pid, watched for their unmap.
std::set<Window> watchWindowsOf(Display* display, long pid) {
  const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
  std::set<Window> watched;
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return watched;
  for (unsigned i = 0; i < count; ++i) {
    if (windowPid(display, children[i], pidAtom) != pid) continue;
    XSelectInput(display, children[i], StructureNotifyMask);
    // Looked at after the selection: an unmap in between is not missed.
    XWindowAttributes a{};
    if (XGetWindowAttributes(display, children[i], &a) && a.map_state != IsUnmapped) watched.insert(children[i]);
  }
  if (children) XFree(children);
  return watched;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || (std::strcmp(argv[1], "key") != 0 && std::strcmp(argv[1], "term") != 0)) {
    std::fprintf(stderr, "usage: saver_exit_probe key|term PID\n");
    return 2;
  }
  const bool key = std::strcmp(argv[1], "key") == 0;
  const pid_t pid = pid_t(std::atol(argv[2]));
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "saver_exit_probe: no display\n");
    return 2;
  }
  XSetErrorHandler(ignoreErrors);
  const int pidfd = int(syscall(SYS_pidfd_open, pid, 0));
  if (pidfd < 0) {
    std::fprintf(stderr, "saver_exit_probe: process %d: %s\n", int(pid), std::strerror(errno));
    return 2;
  }
  std::set<Window> windows = watchWindowsOf(display, pid);
  const bool hadWindows = !windows.empty();
  const KeyCode space = XKeysymToKeycode(display, XK_space);
  XSync(display, False);

  const double start = nowMs();
  if (key) {
    XTestFakeKeyEvent(display, space, True, CurrentTime);
    XTestFakeKeyEvent(display, space, False, CurrentTime);
    XFlush(display);
  } else {
    kill(pid, SIGTERM);
  }
  double windowGone = hadWindows ? -1 : 0, exited = -1;
  while ((windowGone < 0 || exited < 0) && nowMs() - start < 20000) {
    while (XPending(display)) {
      XEvent e;
      XNextEvent(display, &e);
      if (e.type == UnmapNotify) windows.erase(e.xunmap.window);
      if (e.type == DestroyNotify) windows.erase(e.xdestroywindow.window);
      if (windowGone < 0 && windows.empty()) windowGone = nowMs() - start;
    }
    pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {pidfd, POLLIN, 0}};
    if (poll(fds, exited < 0 ? 2 : 1, 100) < 0 && errno != EINTR) break;
    if (exited < 0 && (fds[1].revents & POLLIN)) exited = nowMs() - start;
  }
  if (exited < 0) {
    std::fprintf(stderr, "saver_exit_probe: process %d did not end\n", int(pid));
    return 1;
  }
  if (hadWindows && windowGone >= 0)
    std::printf("%.1f %.1f\n", windowGone, exited);
  else
    std::printf("- %.1f\n", exited);
  XCloseDisplay(display);
  return 0;
}
