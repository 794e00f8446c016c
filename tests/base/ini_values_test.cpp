// The value readers of the model files beyond text, integers and Booleans: reals, sets and
// integer lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/ini_values.h"

namespace zora {
namespace {

TSpecIniFile ini_of(std::string_view text) {
  TSpecIniFile ini;
  ini.LoadFromText(text);
  return ini;
}

TEST(IniValues, Real) {
  struct Case {
    const char* text;
    double expected;
  } cases[] = {
      {"0,5", 0.5}, {"2,5", 2.5}, {" 1.25 ", 1.25}, {"-3e2", -300}, {"1,5,0", -1}, {"", -1},
      {"abc", -1},  {"   ", -1},  {"1e999", -1},    {"5", 5},       {".5", 0.5},   {"1.5x", -1},
  };
  for (const Case& c : cases) {
    const auto ini = ini_of(std::string("[s]\nk=") + c.text + "\n");
    EXPECT_DOUBLE_EQ(ini.ReadReal("s", "k", -1), c.expected) << '"' << c.text << '"';
  }
  // Only the first 255 characters count: a number padded past them with blanks still reads,
  // one whose digits run past them is cut.
  EXPECT_DOUBLE_EQ(ini_of("[s]\nk=7" + std::string(300, ' ') + "\n").ReadReal("s", "k", -1), 7);
  EXPECT_DOUBLE_EQ(ini_of("[s]\nk=" + std::string(254, ' ') + "12\n").ReadReal("s", "k", -1), 1);
}

TEST(IniValues, Set) {
  const Set256 dflt{7};
  struct Case {
    const char* text;
    Set256 expected;
  } cases[] = {
      {"1,2,255,x", Set256{1, 2}},
      {"1 2,3", Set256{1, 2, 3}},
      {"300", Set256{44}},
      {"255", Set256{}},
      {"", dflt},
      {" , ", Set256{}},
      {"0x10\t$11", Set256{16, 17}},
      {"-1,-2", Set256{254}},
      {"1.5,4", Set256{4}},
  };
  for (const Case& c : cases) {
    const auto ini = ini_of(std::string("[s]\nk=") + c.text + "\n");
    EXPECT_EQ(ini.ReadSet("s", "k", dflt), c.expected) << '"' << c.text << '"';
  }
  EXPECT_EQ(ini_of("[s]\n").ReadSet("s", "k", dflt), dflt);
}

TEST(IniValues, IntegerList) {
  const std::vector<std::int32_t> dflt{10, 20, 30};
  const auto ini = ini_of("[s]\na=1,x 3,4,5\nb=7\nc=\n");
  EXPECT_EQ(ini.ReadIntegerList("s", "a", dflt), (std::vector<std::int32_t>{1, 20, 3}));
  EXPECT_EQ(ini.ReadIntegerList("s", "b", dflt), (std::vector<std::int32_t>{7, 20, 30}));
  EXPECT_EQ(ini.ReadIntegerList("s", "c", dflt), dflt);
  EXPECT_EQ(ini.ReadIntegerList("s", "missing", dflt), dflt);
}

}  // namespace
}  // namespace zora
