/*
 * Parses the lanternslide-fx command line by matching each argument against one table of options,
 * whose rows also supply the usage text. Each row's apply function checks its value and stores it
 * into FxOptions. parseFxOptions stops at the first error, then fills in a default gallery size
 * and checks combinations that need all options to have been seen. fxUsage prints the same rows in
 * table order.
 */
#include "tools/fx/FxOptions.h"

#include <array>
#include <charconv>
#include <sstream>

#include "core/Bitmap32.h"

namespace lantern::fx {
namespace {

// Stores the option's value (empty for flags); returns an error text or "".
using Apply = std::string (*)(FxOptions&, const std::string&);

struct OptionRow {
  const char* name;
  const char* argument;  // nullptr for a flag
  const char* help;
  Apply apply;
};

// Accepts a value only when the whole string is a number, so "", "12a" and " 12" fail; for
// unsigned types a leading '-' fails too.
template <class T>
bool parseNumber(const std::string& s, T& out) {
  const char* end = s.data() + s.size();
  auto [p, ec] = std::from_chars(s.data(), end, out);
  return ec == std::errc() && p == end && !s.empty();
}

// Bounds are inclusive, and on failure out keeps its old value. For example, "--frames 0" gives
// "--frames must be a whole number from 1 to 16777216, not '0'".
std::string intIn(const std::string& v, int lo, int hi, int& out, const char* what) {
  int n = 0;
  if (!parseNumber(v, n) || n < lo || n > hi)
    return std::string(what) + " must be a whole number from " + std::to_string(lo) + " to " +
           std::to_string(hi) + ", not '" + v + "'";
  out = n;
  return {};
}

// Splits at the first x or X, so "640x480" gives 640 and 480, while "640x", "x480" and "0x5" fail.
// The area is multiplied in 64 bits, so a large pair is caught by the kMaxPixels check instead of
// wrapping.
std::string parseSize(FxOptions& o, const std::string& v) {
  const auto x = v.find_first_of("xX");
  int w = 0, h = 0;
  if (x == std::string::npos || !parseNumber(v.substr(0, x), w) ||
      !parseNumber(v.substr(x + 1), h) || w < 1 || h < 1)
    return "--size must be WIDTHxHEIGHT with both at least 1, not '" + v + "'";
  if (std::int64_t(w) * h > Bitmap32::kMaxPixels) return "--size " + v + " is too large";
  o.size = Size{w, h};
  return {};
}

// Rows are looked up by exact name, and their order here is the order of the help text.
constexpr std::array<OptionRow, 16> kOptions = {{
    {"--effect", "N", "effect number: 1..116, 0 a plain copy, others a random effect",
     [](FxOptions& o, const std::string& v) {
       // Any int is accepted here; the value is not checked against the effect range.
       return intIn(v, -2147483647 - 1, 2147483647, o.effect, "--effect");
     }},
    {"--size", "WxH", "target size (default: the --new picture's size)", parseSize},
    {"--frames", "F", "frame count N of the transition (at least 1)",
     [](FxOptions& o, const std::string& v) { return intIn(v, 1, 1 << 24, o.frames, "--frames"); }},
    {"--interval", "MS", "minimum milliseconds between frame starts (default 9)",
     [](FxOptions& o, const std::string& v) { return intIn(v, 0, 10000, o.interval, "--interval"); }},
    {"--seed", "S", "seed of the random generator (default 1)",
     [](FxOptions& o, const std::string& v) {
       return parseNumber(v, o.seed) ? std::string() : "--seed must be a whole number, not '" + v + "'";
     }},
    {"--old", "FILE", "picture the target shows at the start",
     [](FxOptions& o, const std::string& v) { o.oldFile = v; return std::string(); }},
    {"--new", "FILE", "picture the transition shows",
     [](FxOptions& o, const std::string& v) { o.newFile = v; return std::string(); }},
    {"--log", nullptr, "print every repaint: frame K NEW|OLD|WORK sl,st,sr,sb -> dl,dt,dr,db",
     [](FxOptions& o, const std::string&) { o.log = true; return std::string(); }},
    {"--png", "DIR", "write the target after every frame to DIR/frame-NNNNN.png and DIR/final.png",
     [](FxOptions& o, const std::string& v) { o.pngDir = v; return std::string(); }},
    {"--bench", nullptr,
     "draw straight into the target, as in a window, without pacing; print the mean and worst "
     "time and the processor time per frame",
     [](FxOptions& o, const std::string&) { o.bench = true; return std::string(); }},
    {"--paced", nullptr, "with --bench: frames at their real pace (--interval), as in a window",
     [](FxOptions& o, const std::string&) { o.paced = true; return std::string(); }},
    {"--gallery", "DIR",
     "write DIR/effect-NNN.gif for every effect and DIR/contact-sheet.png (size default 160x120)",
     [](FxOptions& o, const std::string& v) { o.galleryDir = v; return std::string(); }},
    {"--list", nullptr, "list every effect: number, name, family and row of that family",
     [](FxOptions& o, const std::string&) { o.list = true; return std::string(); }},
    {"--checksums", nullptr,
     "print the checksum table of every effect at the pinned sizes and frame counts",
     [](FxOptions& o, const std::string&) { o.checksums = true; return std::string(); }},
    {"--help", nullptr, "show this text",
     [](FxOptions& o, const std::string&) { o.help = true; return std::string(); }},
    {"--version", nullptr, "print the version",
     [](FxOptions& o, const std::string&) { o.version = true; return std::string(); }},
}};

}  // namespace

// Each argument is either "--name=value" or a bare name, with the next argument taken as the value
// when the row wants one. So "--size=640x480" and "--size 640x480" are the same, while "--log=1"
// is refused. A repeated option overwrites the earlier value.
ParseResult parseFxOptions(const std::vector<std::string>& args) {
  ParseResult r;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string name = args[i], value;
    bool inlineValue = false;
    // Only arguments starting with "--" are split, and the split is at their first '='.
    if (const auto eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = name.substr(eq + 1);
      name = name.substr(0, eq);
      inlineValue = true;
    }
    const OptionRow* row = nullptr;
    for (const OptionRow& o : kOptions)
      if (name == o.name) row = &o;
    if (!row) {
      r.error = "unknown option '" + args[i] + "'";
      return r;
    }
    if (row->argument && !inlineValue) {
      if (i + 1 >= args.size()) {
        r.error = name + " needs " + row->argument;
        return r;
      }
      value = args[++i];
    } else if (!row->argument && inlineValue) {
      r.error = name + " takes no value";
      return r;
    }
    if (std::string e = row->apply(r.options, value); !e.empty()) {
      r.error = e;
      return r;
    }
  }
  // These checks run after every argument has been read, so option order does not matter. The
  // gallery gets 160x120 only when neither --size nor --new sets a size.
  if (!r.options.galleryDir.empty() && !r.options.size && r.options.newFile.empty())
    r.options.size = Size{160, 120};
  const bool needsNoPicture =
      r.options.help || r.options.version || r.options.checksums || r.options.list;
  // Modes that print text and exit need no picture, so they skip the size check. The options are
  // returned even when error is set.
  if (r.options.paced && !r.options.bench)
    r.error = "--paced goes with --bench";
  else if (!needsNoPicture && !r.options.size && r.options.newFile.empty())
    r.error = "--size is needed unless --new gives a picture";
  return r;
}

std::string fxUsage() {
  std::ostringstream out;
  out << "usage: lanternslide-fx --effect N --size WxH --frames F [--old FILE --new FILE]\n"
         "                       [--log] [--png DIR] [--bench [--paced]]\n"
         "       lanternslide-fx --gallery DIR | --checksums | --list\n"
         "Runs one transition effect offscreen.\n\n";
  for (const OptionRow& o : kOptions) {
    std::string head = std::string("  ") + o.name + (o.argument ? std::string(" ") + o.argument : "");
    // Pads the name and argument to 20 columns with at least one space. So "  --size WxH" (12
    // characters) gets 8 spaces, and a longer head still stays apart from its help text.
    head.resize(std::max<std::size_t>(head.size() + 1, 20), ' ');
    out << head << o.help << '\n';
  }
  return out.str();
}

}  // namespace lantern::fx
