#pragma once
// The same key or button press may reach the input filter twice: the X
// server sends the event to the window it is for, and its raw copy to the
// saver's watch of the whole display (platform/RawInputWatch.h). Both carry
// the server's time, so the second one is known and counts once.
#include <array>
#include <cstddef>
#include <cstdint>

#include "app/ExitRules.h"

namespace lantern::app {

class SeenInputs {
 public:
  // True when a press or release of the same kind and key came at the same
  // server time before; remembers this one otherwise. Moves, activation and
  // events without a time (0: made by the program itself) are never copies.
  [[nodiscard]] bool seenBefore(const InputEvent& e, std::uint32_t time);

 private:
  struct Seen {
    InputKind kind = InputKind::Other;
    InputKey key = InputKey::None;
    std::uint32_t time = 0;
  };
  // A copy follows its original within a few events.
  std::array<Seen, 16> recent_{};
  std::size_t next_ = 0;
};

}  // namespace lantern::app
