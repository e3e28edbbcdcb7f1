#pragma once
// A window that belongs to another program (a screen saver host's window, or
// the preview area of a settings dialog) and that our window lives inside.
// Qt follows neither its resizes nor its destruction, so this watches its
// StructureNotify events itself: ConfigureNotify reports the new size,
// DestroyNotify that it is gone. X allows several listeners per window, so
// selecting the events does not disturb the owner.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <QAbstractNativeEventFilter>

#include "core/Rect.h"

namespace lantern::platform {

using X11WindowId = std::uint32_t;

// True when the application runs on the X11 (xcb) platform.
[[nodiscard]] bool runningOnX11();

// The window's size, or nullopt when it does not exist (or not on X11).
[[nodiscard]] std::optional<Size> x11WindowSize(X11WindowId id);

class X11HostWindow final : public QAbstractNativeEventFilter {
 public:
  struct Callbacks {
    std::function<void(Size)> resized;
    std::function<void()> gone;
  };

  // Starts watching; answers nullptr when the window does not exist (or not
  // on X11). Needs a QGuiApplication.
  [[nodiscard]] static std::unique_ptr<X11HostWindow> watch(X11WindowId id, Callbacks callbacks);
  ~X11HostWindow() override;

  [[nodiscard]] X11WindowId id() const { return id_; }
  [[nodiscard]] Size size() const { return size_; }

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

 private:
  X11HostWindow(X11WindowId id, Size size, Callbacks callbacks);
  X11WindowId id_;
  Size size_;
  Callbacks callbacks_;
  bool gone_ = false;
};

}  // namespace lantern::platform
