#include "XssPrograms.h"

#include <algorithm>
#include <cctype>

namespace lantern::pack {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

bool startsWithNoCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), s.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
         });
}

// An odd number of trailing backslashes joins the next line.
bool continues(std::string_view line) {
  std::size_t n = 0;
  while (n < line.size() && line[line.size() - 1 - n] == '\\') ++n;
  return n % 2 == 1;
}

bool isComment(std::string_view line) {
  const std::string_view t = trimmed(line);
  return !t.empty() && (t.front() == '!' || t.front() == '#');
}

// Where the value starts on a "programs:" key line ("*programs:",
// "XScreenSaver.programs:" too); nullopt for any other line.
std::optional<std::size_t> programsValueStart(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && isBlank(line[i])) ++i;
  std::string_view rest = line.substr(i);
  for (std::string_view prefix : {"XScreenSaver.", "XScreenSaver*", "*"})
    if (startsWithNoCase(rest, prefix)) {
      rest.remove_prefix(prefix.size());
      break;
    }
  if (!startsWithNoCase(rest, "programs")) return std::nullopt;
  rest.remove_prefix(8);
  while (!rest.empty() && isBlank(rest.front())) rest.remove_prefix(1);
  if (rest.empty() || rest.front() != ':') return std::nullopt;
  return line.size() - rest.size() + 1;
}

struct Block {
  std::size_t key = 0;         // line of the key
  std::size_t valueStart = 0;  // column after the colon on that line
  std::size_t last = 0;        // last line of the value
};

std::optional<Block> findBlock(const std::vector<std::string>& lines) {
  bool continued = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!continued) {
      if (const auto start = programsValueStart(lines[i])) {
        Block b{i, *start, i};
        while (continues(lines[b.last]) && b.last + 1 < lines.size()) ++b.last;
        return b;
      }
    }
    continued = !(!continued && isComment(lines[i])) && continues(lines[i]);
  }
  return std::nullopt;
}

// The part of a list line that holds entry text, without the "\n"
// separator and the joining backslash.
struct LineBody {
  std::size_t begin = 0, end = 0;
  bool separated = false;  // the line ends an entry with "\n"
};

LineBody bodyOf(std::string_view line, std::size_t from) {
  LineBody b;
  std::size_t end = line.size();
  if (continues(line)) --end;
  while (end > from && isBlank(line[end - 1])) --end;
  if (end >= from + 2 && line.substr(end - 2, 2) == "\\n") {
    end -= 2;
    b.separated = true;
  }
  while (end > from && isBlank(line[end - 1])) --end;
  std::size_t begin = from;
  while (begin < end && isBlank(line[begin])) ++begin;
  b.begin = begin;
  b.end = end;
  return b;
}

std::size_t fromColumn(const Block& b, std::size_t line) { return line == b.key ? b.valueStart : 0; }

// The lines of one entry: xscreensaver's settings dialog wraps a long entry
// over several lines, each joined to the next, the last ending with "\n".
struct EntryLines {
  std::size_t first = 0, last = 0;  // lines
  std::size_t begin = 0;            // column of the text on the first line
  std::size_t end = 0;              // column after it on the last line
  std::string text;                 // the lines' text, joined
  bool single = false;              // exactly one entry on these lines
};

std::vector<EntryLines> entryLinesOf(const std::vector<std::string>& lines, const Block& block) {
  std::vector<EntryLines> out;
  for (std::size_t i = block.key; i <= block.last; ++i) {
    LineBody b = bodyOf(lines[i], fromColumn(block, i));
    if (b.begin == b.end) continue;  // no text: the key alone, or the empty end
    EntryLines e{i, i, b.begin, b.end, lines[i].substr(b.begin, b.end - b.begin), false};
    while (!b.separated && continues(lines[e.last]) && e.last < block.last) {
      const LineBody next = bodyOf(lines[e.last + 1], 0);
      if (next.begin == next.end && !next.separated) break;  // the empty line that ends the list
      ++e.last;
      b = next;
      if (b.begin < b.end) {
        e.text += ' ';
        e.text += lines[e.last].substr(b.begin, b.end - b.begin);
        e.end = b.end;
      } else {
        e.end = b.begin;
      }
    }
    e.single = e.text.find("\\n") == std::string::npos;
    i = e.last;
    out.push_back(std::move(e));
  }
  return out;
}

// Runs of blanks outside quotes become one space, as the shell reads them.
std::string collapsedBlanks(std::string_view s) {
  std::string out;
  char quote = 0;
  for (char c : s) {
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (isBlank(c)) {
      if (!out.empty() && out.back() != ' ') out += ' ';
      continue;
    }
    out += c;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// Whether the entry runs `program`. Runs of blanks count as one space, in
// quotes too: the settings dialog wraps a long entry at any space, one inside
// a quoted path included, and the joined lines put tabs where it was.
bool runs(const XssProgram& entry, std::string_view program) {
  const auto blanksAsOne = [](std::string_view s) {
    std::string out;
    for (char c : s)
      if (!isBlank(c)) out += c;
      else if (!out.empty() && out.back() != ' ') out += ' ';
    return out;
  };
  return blanksAsOne(programOf(entry.command)) == blanksAsOne(program);
}

XssProgram parseEntry(std::string_view s) {
  XssProgram p;
  s = trimmed(s);
  if (!s.empty() && s.front() == '-') {
    p.enabled = false;
    s = trimmed(s.substr(1));
  }
  // "VISUAL:" before the name or command.
  const std::size_t word = std::min(s.find_first_of(":\" \t"), s.size());
  if (word < s.size() && s[word] == ':') {
    p.visual = std::string(s.substr(0, word));
    s = trimmed(s.substr(word + 1));
  }
  if (!s.empty() && s.front() == '"') {
    const std::size_t close = s.find('"', 1);
    p.name = std::string(s.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
    s = close == std::string_view::npos ? std::string_view{} : trimmed(s.substr(close + 1));
  }
  p.command = collapsedBlanks(s);
  return p;
}

std::vector<std::string> splitLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t nl = text.find('\n', pos);
    if (nl == std::string_view::npos) {
      lines.emplace_back(text.substr(pos));
      break;
    }
    lines.emplace_back(text.substr(pos, nl - pos));
    pos = nl + 1;
  }
  return lines;
}

std::string joinLines(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + '\n';
  return out;
}

}  // namespace

std::string formatProgram(const XssProgram& p) {
  std::string s = p.enabled ? "" : "- ";
  if (!p.visual.empty()) s += p.visual + ": ";
  if (!p.name.empty()) s += "\"" + p.name + "\"  ";
  return s + p.command;
}

std::string programOf(std::string_view command) {
  command = trimmed(command);
  if (!command.empty() && command.front() == '\'') {
    const std::size_t close = command.find('\'', 1);
    return std::string(command.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
  }
  return std::string(command.substr(0, std::min(command.find_first_of(" \t"), command.size())));
}

std::vector<XssProgram> programsOf(std::string_view file) {
  const std::vector<std::string> lines = splitLines(file);
  const auto block = findBlock(lines);
  if (!block) return {};
  std::string value;
  for (std::size_t i = block->key; i <= block->last; ++i) {
    std::string_view l = std::string_view(lines[i]).substr(fromColumn(*block, i));
    if (continues(l)) l.remove_suffix(1);
    value += l;
  }
  std::vector<XssProgram> out;
  std::size_t pos = 0;
  while (pos <= value.size()) {
    const std::size_t sep = std::min(value.find("\\n", pos), value.size());
    const std::string_view entry = trimmed(std::string_view(value).substr(pos, sep - pos));
    if (!entry.empty()) out.push_back(parseEntry(entry));
    pos = sep + 2;
  }
  return out;
}

std::string withProgram(std::string_view file, const XssProgram& entry, std::string_view key) {
  std::vector<std::string> lines = splitLines(file);
  const auto block = findBlock(lines);
  if (!block) {
    std::string out = joinLines(lines);
    if (!out.empty()) out += '\n';
    return out + std::string(key) + ":\t\\\n\t\t" + formatProgram(entry) + "  \\n\n";
  }
  const std::string program = programOf(entry.command);
  for (const EntryLines& e : entryLinesOf(lines, *block)) {
    if (!e.single) continue;
    const XssProgram old = parseEntry(e.text);
    if (!runs(old, program)) continue;
    XssProgram replacement = entry;
    replacement.enabled = old.enabled;
    lines[e.first] = lines[e.first].substr(0, e.begin) + formatProgram(replacement) + lines[e.last].substr(e.end);
    lines.erase(lines.begin() + std::ptrdiff_t(e.first) + 1, lines.begin() + std::ptrdiff_t(e.last) + 1);
    return joinLines(lines);
  }
  // Line i ends its entry with "\n" and joins the next line.
  const auto terminate = [&](std::size_t i) {
    std::string& l = lines[i];
    if (continues(l)) l.pop_back();
    while (!l.empty() && isBlank(l.back())) l.pop_back();
    const bool empty = i == block->key ? l.size() <= block->valueStart : trimmed(l).empty();
    if (!empty && !l.ends_with("\\n")) l += " \\n";
    l += empty ? "\t\\" : "\\";
  };
  const std::string line = "\t\t" + formatProgram(entry);
  if (block->last != block->key && trimmed(lines[block->last]).empty()) {
    // The usual end of the list: an empty line after the last "\n\".
    terminate(block->last - 1);
    lines.insert(lines.begin() + std::ptrdiff_t(block->last), line + "  \\n\\");
  } else {
    terminate(block->last);
    lines.insert(lines.begin() + std::ptrdiff_t(block->last) + 1, line + "  \\n");
  }
  return joinLines(lines);
}

std::optional<std::string> withoutProgram(std::string_view file, std::string_view program) {
  std::vector<std::string> lines = splitLines(file);
  const auto found = findBlock(lines);
  if (!found) return std::nullopt;
  const Block& block = *found;
  bool changed = false;
  const std::vector<EntryLines> entries = entryLinesOf(lines, block);
  for (auto e = entries.rbegin(); e != entries.rend(); ++e) {
    if (!e->single || !runs(parseEntry(e->text), program)) continue;
    changed = true;
    const bool joined = continues(lines[e->last]);
    const auto first = lines.begin() + std::ptrdiff_t(e->first);
    if (e->first == block.key) {
      *first = first->substr(0, block.valueStart) + (joined ? "\t\\" : "");
      lines.erase(first + 1, lines.begin() + std::ptrdiff_t(e->last) + 1);
      continue;
    }
    lines.erase(first, lines.begin() + std::ptrdiff_t(e->last) + 1);
    if (!joined) {
      // The list ended here: the line before now ends it.
      std::string& prev = lines[e->first - 1];
      if (continues(prev)) prev.pop_back();
      while (!prev.empty() && isBlank(prev.back())) prev.pop_back();
    }
  }
  if (!changed) return std::nullopt;
  return joinLines(lines);
}

std::string safePrettyName(std::string_view title) {
  std::string out;
  for (char c : title) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\' || u < 0x20 || u == 0x7f) continue;
    out += c;
  }
  return std::string(trimmed(out));
}

std::optional<std::string> shellWord(std::string_view path) {
  if (path.empty()) return std::nullopt;
  bool plain = true;
  for (char c : path) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '\'' || c == '"' || c == '\\' || u < 0x20 || u == 0x7f) return std::nullopt;
    if (!(std::isalnum(u) || std::string_view("_@%+=:,./-").find(c) != std::string_view::npos)) plain = false;
  }
  if (plain) return std::string(path);
  return "'" + std::string(path) + "'";
}

}  // namespace lantern::pack
