#include "base/number_helpers.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>

namespace zora {
namespace {

TEST(IntToText, PlainDecimalDigits) {
  EXPECT_EQ(IntToText(0), "0");
  EXPECT_EQ(IntToText(-42), "-42");
  EXPECT_EQ(IntToText(INT64_MIN), "-9223372036854775808");
}

TEST(RealToText, FixedPointRightAligned) {
  EXPECT_EQ(RealToText(2.5, 6, 2), "  2.50");
  EXPECT_EQ(RealToText(-2.5, 0, 0), "-2");  // ties to even, as printf
  EXPECT_EQ(RealToText(12345.678, 3, 1), "12345.7");
  EXPECT_EQ(RealToText(1e300, 0, 60).size(), 255u);
}

TEST(RealToShortText, DecimalsBySizeAndTrailingZerosRemoved) {
  struct Case {
    bool precise;
    double x;
    std::string text;
  } cases[] = {
      {false, 0, "0.0"},
      {true, -0.0, "0.0"},
      {false, 2.5, "2.5"},
      {false, 3, "3.0"},
      {false, 1234.5, "1234.5"},
      {false, 0.00001, "0.00001"},
      {false, -0.5, "-0.5"},
      {false, 0.1234567, "0.123457"},  // 6 decimals below 1
      {false, 1.234567, "1.23457"},    // 5 decimals from 1
      {false, 0.00000000001, "0.0"},   // 10 decimals below 0.0001
      {true, 0.1234567890123, "0.12345678901"},
      {true, 1.5, "1.5"},
      {true, 0.00001234, "0.00001234"},
      {true, 2000.00000000001, "2000.0"},
      {false, 1e10, "10000000000.0"},
  };
  for (const Case& c : cases) EXPECT_EQ(RealToShortText(c.precise, c.x), c.text) << c.x;
}

TEST(TextToReal, CommaRulesAndFailurePositions) {
  struct Case {
    std::string text;
    bool ok;
    double value;  // or the position of the first bad character
  } cases[] = {
      {"1,5", true, 1.5},  {"1,5,0", false, 4},  // only the first comma becomes a point
      {"1.5,0", false, 4}, {"-2.5e3", true, -2500}, {"+.5", true, 0.5},  {"5.", true, 5},
      {"  7  ", true, 7},  {"1E-2", true, 0.01},    {"12x", false, 3},   {"abc", false, 1},
      {"", false, 1},      {"-", false, 2},         {"1e", false, 3},    {"1e+", false, 4},
      {".", false, 2},     {"1 2", false, 2},       {"1e999", false, 6},  // too large for a double
      {"1e-999", true, 0}, {"nan", false, 1},       {"inf", false, 1},
  };
  for (const Case& c : cases) {
    const TextRealResult r = TextToReal(c.text);
    EXPECT_EQ(r.ok, c.ok) << "'" << c.text << "'";
    EXPECT_DOUBLE_EQ(r.value, c.value) << "'" << c.text << "'";
  }
  // Only the first 255 characters are read.
  EXPECT_TRUE(TextToReal(std::string(255, '1') + "x").ok);
}

TEST(TextToRealOr, RetriesWithTheOtherSeparatorThenGivesTheDefault) {
  struct Case {
    std::string text;
    bool ok;
    double value;
  } cases[] = {
      {"2.5", true, 2.5},     {"2,5", true, 2.5},   {"abc", false, -1},
      {"1.000,5", false, -1}, {"1,5,0", false, -1}, {"", false, -1},
  };
  for (const Case& c : cases) {
    const TextRealResult r = TextToRealOr(c.text, -1);
    EXPECT_EQ(r.ok, c.ok) << c.text;
    EXPECT_DOUBLE_EQ(r.value, c.value) << c.text;
  }
}

TEST(NumberHelpers, AddValueTreatsTheSentinelAsNothing) {
  EXPECT_EQ(AddValue(kNoValue, kNoValue), kNoValue);
  EXPECT_EQ(AddValue(kNoValue, 2), 2);
  EXPECT_EQ(AddValue(3, kNoValue), 3);
  EXPECT_EQ(AddValue(3, -2), 1);
}

TEST(NumberHelpers, ClampSwapAndTwelveHours) {
  EXPECT_EQ(ClampInt(0, 10, -5), 0);
  EXPECT_EQ(ClampInt(0, 10, 15), 10);
  EXPECT_EQ(ClampInt(0, 10, 7), 7);

  char a[] = "abcd", b[] = "wxyz";
  SwapBytes(a, b, 3);
  EXPECT_STREQ(a, "wxyd");
  EXPECT_STREQ(b, "abcz");

  struct Case {
    double hour;
    bool twelve;
    bool afternoon;
    double result;
  } cases[] = {
      {0.5, true, false, 12.5}, {0.5, false, false, 0.5}, {12.5, true, true, 12.5},
      {12.5, false, true, 0.5}, {18, true, true, 6},      {11.99, true, false, 11.99},
  };
  for (const Case& c : cases) {
    const Hour12 h = Split12Hour(c.hour, c.twelve);
    EXPECT_EQ(h.afternoon, c.afternoon) << c.hour;
    EXPECT_DOUBLE_EQ(h.hour, c.result) << c.hour;
  }
}

}  // namespace
}  // namespace zora
