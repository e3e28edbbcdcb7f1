#pragma once
// The engine a saver is built from: the engine program itself, or the engine
// part of an existing saver (so that a saver can be packed again).
#include <filesystem>

#include "payload/SaverWriter.h"

namespace lantern::pack {

struct EngineSource {
  // The engine without its debugging information (ElfStrip.h), else the
  // file, and its length when it is a saver's engine part.
  payload::EntryData data;
  bool fromSaver = false;
  std::int64_t size = 0;      // bytes the saver carries
  std::int64_t leftOut = 0;   // bytes of debugging information left out
};

// True when the file is an ELF program carrying the engine's marker section.
[[nodiscard]] bool carriesEngineMark(const std::filesystem::path& file);

// Throws std::runtime_error saying what the file is when it is no engine.
// A saver carries the engine stripped, whatever build it comes from.
[[nodiscard]] EngineSource engineFrom(const std::filesystem::path& file);

// The engine installed or built beside the tool at `toolPath`: the same
// folder (an installed bin/), or bin/ of the build tree the tool sits in.
// Empty when there is none.
[[nodiscard]] std::filesystem::path engineBeside(const std::filesystem::path& toolPath);

}  // namespace lantern::pack
