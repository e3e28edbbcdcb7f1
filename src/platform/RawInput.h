#pragma once
// One key or button event as the X server reports it raw to a watcher of the
// whole display: what was pressed, whether Alt was held, and when (the
// server's time, the same as that of the event a window got for it).
#include <cstdint>

namespace lantern::platform {

struct RawInput {
  enum class Type { KeyPress, KeyRelease, ButtonPress };
  Type type = Type::KeyPress;
  std::uint32_t keysym = 0;  // keys: the key's symbol on its first level (an X keysym)
  int button = 0;            // buttons: 1 left, 2 middle, 3 right; 4 and up the wheel and others
  bool alt = false;          // an Alt key was down
  std::uint32_t time = 0;    // X server time, ms
};

// The X keysyms the saver's input rules tell apart.
namespace keysym {
inline constexpr std::uint32_t kEscape = 0xff1b;
inline constexpr std::uint32_t kF1 = 0xffbe;
inline constexpr std::uint32_t kF2 = 0xffbf;
inline constexpr std::uint32_t kF10 = 0xffc7;
inline constexpr std::uint32_t kAltL = 0xffe9;
inline constexpr std::uint32_t kAltR = 0xffea;
}  // namespace keysym

}  // namespace lantern::platform
