#pragma once
// Checks every input of a saver before anything is written: each picture,
// mask and background decodes with the engine's own picture loader, each
// melody and video is of a format the players take (by its magic number) and
// opens in the media player as the show will open it (a MIDI file: its header).
// The first fault throws std::runtime_error naming the file and the fault.
#include <functional>

#include "payload/SaverWriter.h"

namespace lantern::pack {

// `done` is told after each file checked (for a progress line).
void checkInputs(const payload::SaverContent& content, const std::function<void()>& done = {});

}  // namespace lantern::pack
