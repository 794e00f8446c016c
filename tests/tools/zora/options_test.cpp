/*
 * Checks how a command line is split into option values, flags and positional arguments, and how
 * wrong use is reported. A table passed to the parser says which options exist: the second entry
 * names the value, an empty one makes the option a flag, and a third entry is an alias. Results
 * are stored under the first name, even when the alias was typed.
 */
#include "options.h"

#include <gtest/gtest.h>

#include <string>

namespace zora::tool {
namespace {

TEST(Options, ValuesFlagsAndPositionalsInOrder) {
  // The longitude -74.006 begins with a hyphen but follows an option that takes a value, so it is
  // read as that value. The bare -- ends the options, which makes --not-an-option a positional.
  const Args args = {"write", "--record", "0,1,2", "--constant=5", "--flag", "out.dat",
                     "-o",    "x",        "--lon", "-74.006",      "--",     "--not-an-option"};
  const ParsedOptions o = ParseOptions(args, {{"--record", "F,A,B"},
                                              {"--constant", "V"},
                                              {"--flag", ""},
                                              {"-o", "FILE", "--output"},
                                              {"--lon", "LON"}});
  const std::vector<std::pair<std::string, std::string>> items = {
      {"--record", "0,1,2"}, {"--constant", "5"}, {"--flag", ""}, {"-o", "x"}, {"--lon", "-74.006"}};
  EXPECT_EQ(o.items, items);
  EXPECT_EQ(o.positional, (std::vector<std::string>{"write", "out.dat", "--not-an-option"}));
  EXPECT_TRUE(o.Has("--flag"));
  EXPECT_FALSE(o.Has("--other"));
  EXPECT_EQ(o.Value("--lon"), "-74.006");
  EXPECT_EQ(ParseOptions({"--output=y"}, {{"-o", "FILE", "--output"}}).Value("-o"), "y");  // the alias
  EXPECT_EQ(ParseOptions({"--a", "1", "--a=2"}, {{"--a", "N"}}).Value("--a"), "2");        // the last wins
  EXPECT_EQ(ParseOptions({"--a="}, {{"--a", "N"}}).Value("--a"), "");                      // an empty value
}

TEST(Options, UsageErrorsNameTheOption) {
  struct Case {
    Args args;
    const char* says;
  } cases[] = {
      {{"--nope"}, "unknown option --nope"},
      {{"--nope=1"}, "unknown option --nope"},
      {{"--a"}, "--a needs a value (N)"},
      {{"--flag=1"}, "--flag takes no value"},
  };
  for (const Case& c : cases) {
    try {
      ParseOptions(c.args, {{"--a", "N"}, {"--flag", ""}});
      ADD_FAILURE() << c.says;
    } catch (const UsageError& e) {
      EXPECT_STREQ(e.what(), c.says);
    }
  }
  EXPECT_THROW(ParsedOptions{}.Required("--date"), UsageError);
  EXPECT_EQ(IntegerOption("--n", "12", 0, 12), 12);
  // Both limits are inclusive, so 12 passes above and 13 fails here. The last text is too large
  // for a 64-bit integer and must be refused, not wrapped.
  for (const char* bad : {"13", "-1", "x", "", "1.5", "99999999999999999999"})
    EXPECT_THROW(IntegerOption("--n", bad, 0, 12), UsageError) << bad;
}

TEST(Options, HelpIsAskedForBeforeTheEndOfOptions) {
  EXPECT_TRUE(AsksForHelp({"--x", "1", "--help"}));
  EXPECT_TRUE(AsksForHelp({"-h"}));
  EXPECT_FALSE(AsksForHelp({"--", "--help"}));
  EXPECT_FALSE(AsksForHelp({"--helpful"}));
}

}  // namespace
}  // namespace zora::tool
