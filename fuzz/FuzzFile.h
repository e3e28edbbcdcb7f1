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

// Writes `size` bytes to scratchDir() + name and answers the path.
std::string writeInput(const std::string& name, const std::uint8_t* data, std::size_t size);

}  // namespace lantern::fuzz
