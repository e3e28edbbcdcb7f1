#pragma once
// The engine as a saver carries it: the program without its debugging
// information and symbol table, which it never reads when it runs (a build
// with debugging information is twenty times larger). Everything the
// program loads stays byte for byte where it was; only sections that are
// not loaded are left out, and the section table is written anew after
// the rest, so that the engine's marker section is still found.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace lantern::pack {

// The first `length` bytes of `file` (a 64-bit little-endian ELF program)
// without its .debug*, .zdebug*, .symtab and .strtab sections. nullopt when
// it has none of them, or when its layout is not the plain one of a linked
// program (then it is used as it is).
[[nodiscard]] std::optional<std::vector<std::uint8_t>> withoutDebugInfo(const std::filesystem::path& file,
                                                                       std::uint64_t length);

}  // namespace lantern::pack
