// Times how long a program takes from its start to its first picture:
// launches it itself and watches one screen pixel through the X server's
// damage reports, so the probe costs nothing while nothing is drawn and
// reads the pixel only when something was:
//
//   first_picture_probe X Y SETTLE_MS key|term CMD [ARGS...]
//
// The program has shown its picture when the pixel has changed and then
// kept its colour for SETTLE_MS; the first picture is the first moment the
// pixel took that last colour (a background drawn first, or a window
// cleared first, comes before it). The program is then ended by a key
// press (XTest) or SIGTERM. Prints "MS KB": milliseconds from the launch to
// the first picture, and the program's peak resident size. With
// FIRST_PICTURE_LOG set, every change of the pixel goes to stderr.
// Status 1 when nothing settles within 30 seconds or the program ends first.
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

double nowMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

unsigned long pixelAt(Display* display, int x, int y) {
  XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
  if (!image) return ~0UL;
  const unsigned long p = XGetPixel(image, 0, 0) & 0xFFFFFFUL;
  XDestroyImage(image);
  return p;
}

struct Change {
  double ms;
  unsigned long colour;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6 || (std::strcmp(argv[4], "key") != 0 && std::strcmp(argv[4], "term") != 0)) {
    std::fprintf(stderr, "usage: first_picture_probe X Y SETTLE_MS key|term CMD [ARGS...]\n");
    return 2;
  }
  const int x = std::atoi(argv[1]), y = std::atoi(argv[2]);
  const double settle = std::atof(argv[3]);
  const bool key = std::strcmp(argv[4], "key") == 0;
  Display* display = XOpenDisplay(nullptr);
  int damageEvent = 0, damageError = 0;
  if (!display || !XDamageQueryExtension(display, &damageEvent, &damageError)) {
    std::fprintf(stderr, "first_picture_probe: no display with the DAMAGE extension\n");
    return 2;
  }
  const Damage damage = XDamageCreate(display, DefaultRootWindow(display), XDamageReportNonEmpty);
  std::vector<Change> changes{{0, pixelAt(display, x, y)}};
  XSync(display, False);

  const double start = nowMs();
  const pid_t child = fork();
  if (child == 0) {
    close(ConnectionNumber(display));
    execvp(argv[5], argv + 5);
    std::perror(argv[5]);
    _exit(127);
  }
  bool ended = false;
  while (nowMs() - start < 30000) {
    const double quiet = nowMs() - start - changes.back().ms;
    if (changes.size() > 1 && quiet >= settle) break;
    while (XPending(display)) {
      XEvent e;
      XNextEvent(display, &e);
      if (e.type != damageEvent + XDamageNotify) continue;
      XDamageSubtract(display, damage, None, None);
      const unsigned long colour = pixelAt(display, x, y);
      if (colour != changes.back().colour) changes.push_back({nowMs() - start, colour});
    }
    if (waitpid(child, nullptr, WNOHANG) == child) {
      ended = true;
      break;
    }
    pollfd fd{ConnectionNumber(display), POLLIN, 0};
    poll(&fd, 1, 10);
  }
  if (std::getenv("FIRST_PICTURE_LOG"))
    for (const Change& c : changes) std::fprintf(stderr, "%9.1f %06lX\n", c.ms, c.colour);

  if (!ended) {
    if (key) {
      const KeyCode space = XKeysymToKeycode(display, XK_space);
      XTestFakeKeyEvent(display, space, True, CurrentTime);
      XTestFakeKeyEvent(display, space, False, CurrentTime);
      XFlush(display);
    } else {
      kill(child, SIGTERM);
    }
  }
  int status = 0;
  rusage usage{};
  if (!ended) wait4(child, &status, 0, &usage);
  XCloseDisplay(display);
  if (ended || changes.size() < 2 || nowMs() - start - changes.back().ms < settle) {
    std::fprintf(stderr, "first_picture_probe: %s\n", ended ? "the program ended first" : "no picture settled");
    return 1;
  }
  double first = changes.back().ms;
  for (std::size_t i = 1; i < changes.size(); ++i)
    if (changes[i].colour == changes.back().colour) {
      first = changes[i].ms;
      break;
    }
  std::printf("%.1f %ld\n", first, usage.ru_maxrss);
  return 0;
}
