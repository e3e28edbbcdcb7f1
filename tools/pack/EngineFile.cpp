/*
 * Recognises the lanternslide engine among files and turns it into the engine part that a saver is
 * built from. kindOf walks an ELF file's section headers and name table looking for the engine's
 * marker section; carriesEngineMark, engineFrom and, through carriesEngineMark, engineBeside rely
 * on it. engineFrom also spots a saver by the payload mark at its end and then takes only the
 * bytes before the payload. Last, it tries withoutDebugInfo, so the engine part is stripped
 * whenever stripping applies.
 */
#include "EngineFile.h"

#include <elf.h>

#include <array>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "ElfStrip.h"
#include "payload/EngineMark.h"
#include "payload/PayloadError.h"
#include "payload/PayloadReader.h"
#include "payload/Records.h"

namespace lantern::pack {
namespace {

namespace fs = std::filesystem;

enum class FileKind { NotElf, OtherProgram, Engine };

template <class T>
bool readAt(std::ifstream& in, std::uint64_t at, T& out) {
  in.seekg(std::streamoff(at));
  in.read(reinterpret_cast<char*>(&out), sizeof out);
  return bool(in);
}

// Walks the section headers of a 64-bit little-endian ELF file (the engine's
// own kind) for the marker section. Every offset is checked against the file.
FileKind kindOf(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  Elf64_Ehdr eh{};
  // A file that is missing or unreadable, or that does not start with the ELF magic, is NotElf. An
  // ELF file of another class or byte order, or one failing any check below, is OtherProgram.
  if (!in || !readAt(in, 0, eh) || std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0) return FileKind::NotElf;
  if (eh.e_ident[EI_CLASS] != ELFCLASS64 || eh.e_ident[EI_DATA] != ELFDATA2LSB) return FileKind::OtherProgram;
  std::error_code ec;
  const std::uint64_t length = fs::file_size(file, ec);
  // e_shoff is compared with length first, so length - e_shoff cannot wrap.
  if (ec || eh.e_shentsize != sizeof(Elf64_Shdr) || eh.e_shnum == 0 || eh.e_shstrndx >= eh.e_shnum ||
      eh.e_shoff > length || std::uint64_t(eh.e_shnum) * sizeof(Elf64_Shdr) > length - eh.e_shoff)
    return FileKind::OtherProgram;
  Elf64_Shdr names{};
  if (!readAt(in, eh.e_shoff + std::uint64_t(eh.e_shstrndx) * sizeof(Elf64_Shdr), names) ||
      names.sh_offset > length || names.sh_size > length - names.sh_offset || names.sh_size > (1u << 20))
    return FileKind::OtherProgram;
  // One extra zero byte ends the last name even when the table has no terminator.
  std::vector<char> table(names.sh_size + 1, '\0');
  in.seekg(std::streamoff(names.sh_offset));
  in.read(table.data(), std::streamsize(names.sh_size));
  if (!in) return FileKind::OtherProgram;
  for (std::uint16_t i = 0; i < eh.e_shnum; ++i) {
    Elf64_Shdr sh{};
    if (!readAt(in, eh.e_shoff + std::uint64_t(i) * sizeof(Elf64_Shdr), sh)) return FileKind::OtherProgram;
    // Only names starting inside the table are compared, and the first section named like the
    // marker decides.
    if (sh.sh_name < names.sh_size && std::strcmp(table.data() + sh.sh_name, payload::kEngineMarkSection) == 0)
      return FileKind::Engine;
  }
  return FileKind::OtherProgram;
}

bool endsWithPayloadMark(const fs::path& file) {
  std::ifstream in(file, std::ios::binary | std::ios::ate);
  const std::streamoff length = in.tellg();
  // A file that cannot be read, or is shorter than the mark, is not a saver.
  if (!in || length < std::streamoff(payload::kMarkSize)) return false;
  std::array<std::uint8_t, payload::kMarkSize> bytes{};
  in.seekg(length - std::streamoff(payload::kMarkSize));
  in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
  // The last kMarkSize bytes must parse to exactly the expected mark.
  return in && payload::parseMark(bytes) == payload::PayloadMark::expected();
}

}  // namespace

bool carriesEngineMark(const fs::path& file) {
  std::error_code ec;
  return fs::is_regular_file(file, ec) && kindOf(file) == FileKind::Engine;
}

EngineSource engineFrom(const fs::path& file) {
  const std::string name = file.string();
  std::error_code ec;
  if (!fs::exists(file, ec)) throw std::runtime_error("engine " + name + ": no such file");
  if (!fs::is_regular_file(file, ec)) throw std::runtime_error("engine " + name + ": not a regular file");
  switch (kindOf(file)) {
    case FileKind::NotElf: throw std::runtime_error("engine " + name + ": not a program (give the lanternslide engine)");
    case FileKind::OtherProgram:
      throw std::runtime_error("engine " + name + ": a program, but not the lanternslide engine");
    case FileKind::Engine: break;
  }
  EngineSource engine{payload::EntryData{file, {}}, false};
  // An engine with a payload behind it is a saver: take the engine part.
  if (endsWithPayloadMark(file)) {
    try {
      // The payload is read only to learn where it starts; a damaged payload becomes a
      // runtime_error that names the file.
      const payload::Payload p = payload::readPayload(name, payload::ReadMode::Inspect);
      engine = {payload::EntryData{file, {}, p.layout.payloadStart()}, true};
    } catch (const payload::PayloadError& e) {
      throw std::runtime_error("engine " + name + ": a saver whose payload is damaged (" + e.what() + ")");
    }
  }
  // A negative length means the whole file, so the file size is used then; for a saver, length is
  // where the payload starts.
  const std::int64_t whole = engine.data.length >= 0 ? engine.data.length : std::int64_t(fs::file_size(file));
  engine.size = whole;
  // Stripping reads only the first whole bytes, so a saver's payload never enters the result. On
  // success the data become the stripped bytes in memory and leftOut holds the difference; for
  // example, 40 MB stripped to 2 MB gives 38 MB. On nullopt the file is used unchanged and leftOut
  // stays 0.
  if (auto stripped = withoutDebugInfo(file, std::uint64_t(whole))) {
    engine.size = std::int64_t(stripped->size());
    engine.leftOut = whole - engine.size;
    engine.data = payload::EntryData{{}, std::move(*stripped)};
  }
  return engine;
}

fs::path engineBeside(const fs::path& toolPath) {
  const fs::path dir = toolPath.parent_path();
  // Installed: bin/lanternslide beside bin/lanternslide-pack. Build tree:
  // BUILD/bin/lanternslide, the tool in BUILD/tools/pack/.
  for (const fs::path& candidate : {dir / "lanternslide", dir / ".." / ".." / "bin" / "lanternslide"})
    if (carriesEngineMark(candidate)) return candidate.lexically_normal();
  // An empty path tells the caller that neither candidate is an engine.
  return {};
}

}  // namespace lantern::pack
