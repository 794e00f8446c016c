#include "base/json_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "base/no_value.h"

namespace zora {
namespace {

TEST(JsonText, StringEscapesQuotesBackslashesAndControlCharacters) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"", "\"\""},
      {"Dow Jones", "\"Dow Jones\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {std::string("t\tn\nz\0.", 7), "\"t\\u0009n\\u000az\\u0000.\""},
      {"del\x7f", "\"del\\u007f\""},
      {"Z\xc3\xbcrich", "\"Z\xc3\xbcrich\""},  // UTF-8 passes as it is
  };
  for (const Case& c : cases) EXPECT_EQ(JsonString(c.in), c.out) << c.in;
}

TEST(JsonText, NumberReadsBackExactlyAndMissingIsNull) {
  for (double v : {0.0, -1.5, 0.1, 1.0 / 3.0, 2451545.0000000005, 1e-300, -123456789.125}) {
    const std::string t = ShortestJsonNumber(v);
    EXPECT_EQ(std::stod(t), v) << t;
  }
  EXPECT_EQ(ShortestJsonNumber(2.5), "2.5");
  for (double v : {kNoValue, std::numeric_limits<double>::quiet_NaN(),
                   std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()})
    EXPECT_EQ(ShortestJsonNumber(v), "null");
}

}  // namespace
}  // namespace zora
