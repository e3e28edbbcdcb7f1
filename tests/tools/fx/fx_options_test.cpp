/*
 * Checks the fx tool's command-line parser, its effect list and its manual page against each
 * other. parseFxOptions takes argument vectors and returns a ParseResult: an empty error means
 * success, with the values in its options, while a rejected line must leave an error holding a
 * given phrase. effectListText must give one line per kEffectTable row, with the number first, the
 * name inside and the family last. The manual page test takes every option named in fxUsage and
 * looks for a roff entry for each.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "core/EffectTable.h"
#include "tools/fx/EffectList.h"
#include "tools/fx/FxOptions.h"

namespace lantern::fx {
namespace {

TEST(FxOptions, ParsesTheCommandLine) {
  const ParseResult r = parseFxOptions(
      {"--effect", "14", "--size", "1000x700", "--frames=40", "--log", "--png", "out", "--bench", "--paced"});
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.options.effect, 14);
  ASSERT_TRUE(r.options.size.has_value());
  EXPECT_EQ(*r.options.size, (Size{1000, 700}));
  EXPECT_EQ(r.options.frames, 40);
  EXPECT_TRUE(r.options.log);
  EXPECT_TRUE(r.options.bench);
  EXPECT_TRUE(r.options.paced);
  EXPECT_EQ(r.options.pngDir, "out");
  // Any number is an effect (outside 1..116 a random one); a picture gives the size.
  const ParseResult n = parseFxOptions({"--effect", "-1", "--new", "a.png"});
  EXPECT_EQ(n.error, "");
  EXPECT_EQ(n.options.effect, -1);
  // The checksum table and the effect list need no size.
  const ParseResult table = parseFxOptions({"--checksums"});
  EXPECT_EQ(table.error, "");
  EXPECT_TRUE(table.options.checksums);
  const ParseResult list = parseFxOptions({"--list"});
  EXPECT_EQ(list.error, "");
  EXPECT_TRUE(list.options.list);
}

TEST(FxOptions, RejectsBadInputWithAClearMessage) {
  struct Case {
    std::vector<std::string> args;
    const char* says;
  };
  // Most cases carry "--size 8x8" so that the missing-size message does not hide the one under
  // test.
  for (const Case& c : std::vector<Case>{
           {{"--size", "0x3"}, "--size must be WIDTHxHEIGHT"},
           {{"--size", "12"}, "--size must be WIDTHxHEIGHT"},
           {{"--size", "100000x100000"}, "too large"},
           {{"--size", "8x8", "--frames", "0"}, "--frames must be a whole number from 1"},
           {{"--size", "8x8", "--frames", "4x"}, "--frames must be"},
           {{"--size", "8x8", "--effect"}, "--effect needs N"},
           {{"--size", "8x8", "--log=1"}, "--log takes no value"},
           {{"--size", "8x8", "--wobble"}, "unknown option '--wobble'"},
           {{"--frames", "8"}, "--size is needed"},
           {{"--size", "8x8", "--paced"}, "--paced goes with --bench"},
       }) {
    const ParseResult r = parseFxOptions(c.args);
    // Each expected message only has to appear somewhere in the error, and a failure prints the
    // whole error.
    EXPECT_NE(r.error.find(c.says), std::string::npos) << r.error;
  }
}

// --list prints the effect table, one row a line.
TEST(EffectList, ListsEveryRowOfTheEffectTable) {
  std::istringstream text(effectListText());
  std::string line;
  for (const EffectRow& row : kEffectTable) {
    ASSERT_TRUE(std::getline(text, line)) << "no line for effect " << row.number;
    std::istringstream fields(line);
    int number = 0;
    fields >> number;
    EXPECT_EQ(number, row.number) << line;
    EXPECT_NE(line.find(std::string(row.name)), std::string::npos) << line;
    const std::string family =
        std::string(effectFamilyName(row.family)) + " " + std::to_string(row.familyRow);
    // The line must end with the family name, a space and the row number within that family.
    EXPECT_EQ(line.substr(line.size() - family.size()), family) << line;
  }
  // Any line after the table's last row fails.
  EXPECT_FALSE(std::getline(text, line)) << "a line too many: " << line;
  // Pins the column spacing for one known row: the number, two spaces, then the name.
  EXPECT_NE(effectListText().find(" 12  Iris Close"), std::string::npos);
}

// The manual page documents every option the program takes: each one named
// in the usage text has an entry of its own (".B \-\-name" or ".BI").
TEST(FxOptions, TheManualPageDocumentsEveryOption) {
  std::ifstream in(LS_FX_MAN_PAGE);
  std::stringstream page;
  page << in.rdbuf();
  ASSERT_FALSE(page.str().empty());
  std::set<std::string> options;
  const std::string usage = fxUsage();
  const std::regex option("--[a-z]+");
  for (auto m = std::sregex_iterator(usage.begin(), usage.end(), option); m != std::sregex_iterator(); ++m)
    options.insert(m->str());
  // If fewer than eleven options are found, the usage text was not read as expected, and the loop
  // below would pass with too little checked.
  ASSERT_GT(options.size(), 10u);
  for (const std::string& o : options) {
    // The page writes each dash as "\-". The raw string doubles the backslashes so the regex
    // matches them literally.
    const std::string roff = R"(\\-\\-)" + o.substr(2);  // "\-\-name" in the page
    // An entry is a ".TP" line followed by a ".B" or ".BI" line naming the option. "\b" keeps an
    // option from matching inside a longer one that starts with the same letters.
    const std::regex entry("\\n\\.TP\\n\\.BI? [^\\n]*" + roff + "\\b");
    EXPECT_TRUE(std::regex_search(page.str(), entry)) << o << " has no entry in lanternslide-fx(1)";
  }
}

}  // namespace
}  // namespace lantern::fx
