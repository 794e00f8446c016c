#include "web/percent_decoding.h"

#include <gtest/gtest.h>

#include <string>

namespace zora {
namespace {

TEST(PercentDecoding, DecodesEscapesAndPlusByMode) {
  struct Case {
    const char* in;
    bool plus_is_space;
    bool ok;
    std::string out;
  } cases[] = {
      {"", false, true, ""},
      {"/Temp/a.gif", false, true, "/Temp/a.gif"},
      {"%41%62%2f%2F", false, true, "Ab//"},
      {"a+b%2B", false, true, "a+b+"},
      {"a+b%2B", true, true, "a b+"},
      {"%00", true, true, std::string(1, '\0')},
      {"%e2%82%AC", true, true, "\xe2\x82\xac"},
      {"%", true, false, ""},
      {"ab%4", false, false, ""},
      {"%4g", true, false, ""},
      {"%%41", false, false, ""},
  };
  for (const Case& c : cases) {
    std::string out = "left over";
    EXPECT_EQ(PercentDecode(c.in, c.plus_is_space, out), c.ok) << c.in;
    if (c.ok) {
      EXPECT_EQ(out, c.out) << c.in;
    }
  }
}

}  // namespace
}  // namespace zora
