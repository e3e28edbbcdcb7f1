/*
 * Produces a copy of a 64-bit little-endian ELF program without its unloaded debug and symbol
 * sections, while keeping every loaded byte at its old offset. withoutDebugInfo validates the
 * header, then reads all section headers and the section-name table and decides which sections
 * stay and their new numbers. It copies the file up to the end of every segment and loaded
 * section, appends the other kept sections, and then appends a rewritten section table and patches
 * the ELF header at offset 0. Each offset and size read from the file is checked against length
 * before use.
 */
#include "ElfStrip.h"

#include <elf.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string_view>

namespace lantern::pack {
namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t kMaxNames = 1 << 20;  // section names, bytes

template <class T>
bool readAt(std::ifstream& in, std::uint64_t at, T& out) {
  in.seekg(std::streamoff(at));
  in.read(reinterpret_cast<char*>(&out), sizeof out);
  return bool(in);
}

bool appendRange(std::ifstream& in, std::uint64_t at, std::uint64_t size, std::vector<std::uint8_t>& out) {
  const std::size_t from = out.size();
  // The vector grows before the read; on a short read the stream fails and the caller drops the
  // whole result.
  out.resize(from + size);
  in.seekg(std::streamoff(at));
  in.read(reinterpret_cast<char*>(out.data() + from), std::streamsize(size));
  return bool(in);
}

// Within [0, length), without overflow.
bool inside(std::uint64_t offset, std::uint64_t size, std::uint64_t length) {
  // Written as size <= length - offset rather than offset + size <= length, so a huge size cannot
  // wrap around; offset is tested first, so the subtraction cannot underflow. With offset 10, size
  // 2^64-5 and length 100, size exceeds 90 and is refused.
  return offset <= length && size <= length - offset;
}

bool leftOut(const Elf64_Shdr& sh, std::string_view name) {
  // A section loaded into memory is never dropped, whatever its name.
  if (sh.sh_flags & SHF_ALLOC) return false;
  return name.starts_with(".debug") || name.starts_with(".zdebug") || name == ".symtab" || name == ".strtab";
}

}  // namespace

std::optional<std::vector<std::uint8_t>> withoutDebugInfo(const fs::path& file, std::uint64_t length) {
  std::ifstream in(file, std::ios::binary);
  Elf64_Ehdr eh{};
  if (!in || !readAt(in, 0, eh) || std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 ||
      eh.e_ident[EI_CLASS] != ELFCLASS64 || eh.e_ident[EI_DATA] != ELFDATA2LSB)
    return std::nullopt;
  // Extended section numbering (a count of 0 or a reserved index) is not
  // the plain layout.
  if (eh.e_shentsize != sizeof(Elf64_Shdr) || eh.e_shnum == 0 || eh.e_shnum >= SHN_LORESERVE ||
      eh.e_shstrndx == SHN_UNDEF || eh.e_shstrndx >= eh.e_shnum ||
      !inside(eh.e_shoff, std::uint64_t(eh.e_shnum) * sizeof(Elf64_Shdr), length) ||
      (eh.e_phnum > 0 && (eh.e_phentsize != sizeof(Elf64_Phdr) ||
                          !inside(eh.e_phoff, std::uint64_t(eh.e_phnum) * sizeof(Elf64_Phdr), length))))
    return std::nullopt;

  std::vector<Elf64_Shdr> sections(eh.e_shnum);
  for (std::size_t i = 0; i < sections.size(); ++i)
    if (!readAt(in, eh.e_shoff + i * sizeof(Elf64_Shdr), sections[i])) return std::nullopt;
  const Elf64_Shdr& namesHeader = sections[eh.e_shstrndx];
  // The name table is capped before anything is allocated, so a forged size cannot request a huge
  // buffer.
  if (namesHeader.sh_size > kMaxNames || !inside(namesHeader.sh_offset, namesHeader.sh_size, length))
    return std::nullopt;
  std::vector<std::uint8_t> names;
  if (!appendRange(in, namesHeader.sh_offset, namesHeader.sh_size, names)) return std::nullopt;
  // The extra zero ends the last name inside the buffer even when the table has no terminator of
  // its own; nameOf gives an empty name for an offset beyond it.
  names.push_back(0);
  const auto nameOf = [&](const Elf64_Shdr& sh) {
    return sh.sh_name < names.size() ? std::string_view(reinterpret_cast<const char*>(names.data()) + sh.sh_name)
                                     : std::string_view();
  };

  // Which sections stay, and their new numbers. Loaded sections must keep
  // theirs (the dynamic symbols name them): every one comes before the
  // first section left out.
  std::vector<int> newIndex(sections.size(), -1);
  int kept = 0;
  std::size_t firstLeftOut = sections.size();
  for (std::size_t i = 0; i < sections.size(); ++i) {
    // Section 0 and the section-name table are always kept, so both always get a new number.
    if (i != 0 && i != eh.e_shstrndx && leftOut(sections[i], nameOf(sections[i]))) {
      firstLeftOut = std::min(firstLeftOut, i);
      continue;
    }
    // A loaded section after a dropped one would get a smaller number, so stripping is abandoned.
    // With sections 0 to 5 and section 3 dropped, a loaded section 4 would become 3, which gives
    // nullopt.
    if ((sections[i].sh_flags & SHF_ALLOC) && i > firstLeftOut) return std::nullopt;
    newIndex[i] = kept++;
  }
  // Nothing to drop: nullopt tells the caller to use the file as it is.
  if (firstLeftOut == sections.size()) return std::nullopt;
  const auto renumbered = [&](std::uint32_t& index) {
    // Index 0 means no section and stays 0; a link to a dropped or out-of-range section makes
    // stripping fail.
    if (index == 0) return true;
    if (index >= sections.size() || newIndex[index] < 0) return false;
    index = std::uint32_t(newIndex[index]);
    return true;
  };

  // The loaded part: headers, segments and loaded sections, copied whole.
  std::uint64_t loadedEnd = sizeof(Elf64_Ehdr);
  // The copied prefix always covers the ELF header and program header table, then grows to the end
  // of each segment's file bytes and each loaded section's bytes.
  if (eh.e_phnum > 0) loadedEnd = std::max(loadedEnd, eh.e_phoff + std::uint64_t(eh.e_phnum) * sizeof(Elf64_Phdr));
  for (std::uint16_t i = 0; i < eh.e_phnum; ++i) {
    Elf64_Phdr ph{};
    if (!readAt(in, eh.e_phoff + std::uint64_t(i) * sizeof(Elf64_Phdr), ph) ||
        !inside(ph.p_offset, ph.p_filesz, length))
      return std::nullopt;
    loadedEnd = std::max(loadedEnd, ph.p_offset + ph.p_filesz);
  }
  for (const Elf64_Shdr& sh : sections) {
    // NOBITS sections occupy no file bytes, so they never extend the prefix.
    if (!(sh.sh_flags & SHF_ALLOC) || sh.sh_type == SHT_NOBITS) continue;
    if (!inside(sh.sh_offset, sh.sh_size, length)) return std::nullopt;
    loadedEnd = std::max(loadedEnd, sh.sh_offset + sh.sh_size);
  }
  std::vector<std::uint8_t> out;
  if (!appendRange(in, 0, loadedEnd, out)) return std::nullopt;

  // The other kept sections after it, then the new section table.
  std::vector<Elf64_Shdr> table;
  for (std::size_t i = 0; i < sections.size(); ++i) {
    if (newIndex[i] < 0) continue;
    Elf64_Shdr sh = sections[i];
    // sh_info holds a section index only when SHF_INFO_LINK is set; otherwise it is left as it
    // was.
    if (!renumbered(sh.sh_link) || ((sh.sh_flags & SHF_INFO_LINK) && !renumbered(sh.sh_info))) return std::nullopt;
    // Section 0 and loaded sections keep their offsets because their bytes are in the copied
    // prefix; an unloaded section lying wholly inside the prefix keeps its offset too.
    if (i != 0 && !(sh.sh_flags & SHF_ALLOC)) {
      if (sh.sh_type == SHT_NOBITS) {
        // An unloaded NOBITS section has no bytes to copy and is placed at the current end.
        sh.sh_offset = out.size();
      } else if (sh.sh_offset + sh.sh_size > loadedEnd) {
        if (!inside(sh.sh_offset, sh.sh_size, length)) return std::nullopt;
        // The alignment is sh_addralign held between 1 and 4096, and resize pads with zeros; with
        // out at 1001 bytes and an alignment of 8, the section starts at 1008.
        const std::uint64_t align = std::clamp<std::uint64_t>(sh.sh_addralign, 1, 4096);
        out.resize((out.size() + align - 1) / align * align);
        const std::uint64_t from = sh.sh_offset;
        sh.sh_offset = out.size();
        if (!appendRange(in, from, sh.sh_size, out)) return std::nullopt;
      }
    }
    table.push_back(sh);
  }
  // The new section table starts on an 8-byte boundary.
  out.resize((out.size() + 7) / 8 * 8);
  eh.e_shoff = out.size();
  eh.e_shnum = std::uint16_t(table.size());
  // The name table is always kept, so its newIndex is never -1 here.
  eh.e_shstrndx = std::uint16_t(newIndex[eh.e_shstrndx]);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(table.data());
  out.insert(out.end(), bytes, bytes + table.size() * sizeof(Elf64_Shdr));
  // The header copy at offset 0 is overwritten last, once e_shoff, e_shnum and e_shstrndx describe
  // the new table.
  std::memcpy(out.data(), &eh, sizeof eh);
  return out;
}

}  // namespace lantern::pack
