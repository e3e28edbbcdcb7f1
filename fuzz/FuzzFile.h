#pragma once
// The fuzz targets hand their input to readers that open files by name: the
// input is written to a file in a scratch folder of this process (made once,
// removed at exit), replaced on every run.
#include <cstddef>
#include <cstdint>
#include <string>

namespace lantern::fuzz {

// This process's scratch folder (trailing '/').
[[nodiscard]] const std::string& scratchDir();

// Points the saver's temporary folder (XDG_RUNTIME_DIR) into scratchDir()
// and turns tracing off: what a target extracts is removed with the scratch
// folder, and no run writes a trace.
void isolateRuns();

// Writes `size` bytes to scratchDir() + name and answers the path.
std::string writeInput(const std::string& name, const std::uint8_t* data, std::size_t size);

}  // namespace lantern::fuzz
