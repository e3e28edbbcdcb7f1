#pragma once
// The engine program carries a section of this name in its ELF file. A saver
// is the engine followed by a payload, so it carries the section too; any
// other program does not, which lets tools refuse a wrong engine file.
namespace lantern::payload {

inline constexpr char kEngineMarkSection[] = ".lanternslide.engine";

}  // namespace lantern::payload
