#include "platform/DisplayConnection.h"

#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string_view>

namespace lantern::platform {
namespace {

std::string_view env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string_view(v) : std::string_view();
}

// The current guard's callback; empty outside a guard's life. Never
// destroyed: the exit hook may run after static destructors.
std::function<void()>& lossHandler() {
  static auto* handler = new std::function<void()>;
  return *handler;
}

extern "C" void runLossHandler() {
  // Taken out first: the handler runs once, and never during a normal end.
  std::function<void()> handler = std::move(lossHandler());
  lossHandler() = nullptr;
  if (!handler) return;
  handler();
  std::fflush(nullptr);
  ::_exit(1);
}

}  // namespace

std::optional<std::string> displayProblem() {
  const std::string_view platform = env("QT_QPA_PLATFORM");
  if (!platform.empty() && !platform.starts_with("xcb")) return std::nullopt;
  if (platform.empty() && !env("WAYLAND_DISPLAY").empty()) return std::nullopt;
  const std::string_view display = env("DISPLAY");
  if (display.empty()) return std::string("cannot open the display (DISPLAY is not set)");
  xcb_connection_t* c = xcb_connect(std::string(display).c_str(), nullptr);
  const bool broken = xcb_connection_has_error(c) != 0;
  xcb_disconnect(c);
  if (broken) return "cannot open the display \"" + std::string(display) + "\"";
  return std::nullopt;
}

DisplayLossGuard::DisplayLossGuard(std::function<void()> onLoss) {
  lossHandler() = std::move(onLoss);
  static std::once_flag registered;
  std::call_once(registered, [] { std::atexit(runLossHandler); });
}

DisplayLossGuard::~DisplayLossGuard() { lossHandler() = nullptr; }

}  // namespace lantern::platform
