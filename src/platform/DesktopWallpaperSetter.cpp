/*
 * Sets the desktop wallpaper by the method chooseWallpaperMethod picks from the session's
 * environment. Painting the X root window uses the monitor rectangles read from Qt, and the other
 * methods run external programs through runProgram. Each run has a time limit, and a failing
 * required call ends the run with its description. Xfce first lists its backdrop properties and
 * then builds one set call for each.
 */
#include "platform/DesktopWallpaperSetter.h"

#include <cstdlib>

#include <QGuiApplication>
#include <QScreen>

#include "platform/ProgramRunner.h"
#include "platform/RootWindowWallpaper.h"

namespace lantern::platform {
namespace {

using Clock = std::chrono::steady_clock;

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// The monitors in root window pixels, when this program shows windows on X11.
std::vector<QRect> monitorsOfThisDisplay() {
  std::vector<QRect> monitors;
  // Without a QGuiApplication or on a platform other than xcb, no monitors are returned.
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()) || QGuiApplication::platformName() != "xcb")
    return monitors;
  for (const QScreen* s : QGuiApplication::screens()) {
    const qreal dpr = s->devicePixelRatio();
    const QRect g = s->geometry();
    // Qt geometry is in device-independent pixels: a screen at (1920, 0) of 1920x1080 with ratio 2
    // becomes (3840, 0) of 3840x2160.
    monitors.emplace_back(QPoint(qRound(g.x() * dpr), qRound(g.y() * dpr)),
                          QSize(qRound(g.width() * dpr), qRound(g.height() * dpr)));
  }
  return monitors;
}

// Runs the calls in order within the deadline; the first required one that
// fails ends the run.
WallpaperSetResult runCalls(const std::vector<ProgramCall>& calls, Clock::time_point deadline) {
  for (const ProgramCall& call : calls) {
    // Each call gets only the time left before the shared deadline, with at least 1 ms, so once
    // the deadline has passed the remaining calls still start but get 1 ms each.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    const RunResult r = runProgram(call.argv, {std::max(left, std::chrono::milliseconds(1))});
    // A failing optional call is skipped and the run continues.
    if (!r.succeeded() && !call.optional) return {false, r.describe(call.argv.front())};
  }
  return {true, {}};
}

}  // namespace

DesktopFacts desktopFactsFromEnvironment() {
  // The program check is a lambda, so each lookup in $PATH happens only when chooseWallpaperMethod
  // asks for that program.
  return {env("XDG_CURRENT_DESKTOP"), [](std::string_view p) { return !findProgram(p).empty(); },
          !env("DISPLAY").empty()};
}

WallpaperSetResult DesktopWallpaperSetter::setWallpaper(const std::filesystem::path& file, WallpaperLayout layout) {
  const DesktopFacts facts = desktopFactsFromEnvironment();
  const WallpaperMethod method = chooseWallpaperMethod(facts);
  if (method == WallpaperMethod::None)
    return {false, "no way to set the wallpaper in this session (XDG_CURRENT_DESKTOP=\"" + facts.currentDesktop +
                       "\", no X11 display)"};
  return setWallpaper(method, file, layout);
}

WallpaperSetResult DesktopWallpaperSetter::setWallpaper(WallpaperMethod method, const std::filesystem::path& file,
                                                        WallpaperLayout layout) {
  // The deadline is fixed once, before any program runs, so all the calls of one method share
  // timeLimit_.
  const auto deadline = Clock::now() + timeLimit_;
  switch (method) {
    case WallpaperMethod::RootWindow: return paintRootWindow(file, layout, monitorsOfThisDisplay());
    case WallpaperMethod::Xfce: {
      const ProgramCall list = xfceListCall();
      // The list query gets its own full time limit, and the set calls that follow share the
      // deadline counted from the start.
      const RunResult listed = runProgram(list.argv, {timeLimit_});
      if (!listed.succeeded()) return {false, listed.describe("xfconf-query")};
      const std::vector<ProgramCall> calls = xfceCalls(listed.out, file, layout);
      // An empty list means xfconf-query succeeded but named no backdrop property, so there is
      // nothing to set.
      if (calls.empty()) return {false, "Xfce lists no backdrop to set (xfdesktop has not run yet?)"};
      return runCalls(calls, deadline);
    }
    case WallpaperMethod::None: return {false, "no way to set the wallpaper"};
    // Every other method is a fixed list of calls built by wallpaperCalls for this file and
    // layout.
    default: return runCalls(wallpaperCalls(method, file, layout), deadline);
  }
}

}  // namespace lantern::platform
