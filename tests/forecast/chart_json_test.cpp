#include "forecast/chart_json.h"

#include <gtest/gtest.h>

#include <string>

namespace zora {
namespace {

TEST(ParseChartDate, TakesOnlyDaysTheCalendarHas) {
  struct Case {
    const char* text;
    bool ok;
  } cases[] = {
      {"1990-06-15", true},  {"2000-02-29", true},   {"1900-02-28", true},
      {"1500-02-29", true},  // a Julian leap year
      {"1582-10-04", true},  {"1582-10-15", true},   {"-100-03-01", true},
      {"1990-02-30", false}, {"1900-02-29", false},  {"2001-04-31", false},
      {"1582-10-10", false},  // dropped at the change to the Gregorian calendar
      {"1990-13-01", false}, {"1990-00-10", false},  {"1990-06-00", false},
      {"1990-06", false},    {"1990-06-15x", false},
  };
  for (const Case& c : cases) {
    TBirthBlock b{};
    EXPECT_EQ(ParseChartDate(c.text, b), c.ok) << c.text;
  }
  TBirthBlock b{};
  ASSERT_TRUE(ParseChartDate("-100-03-01", b));
  EXPECT_EQ(b.Year, -100);
  EXPECT_EQ(b.Month, 3);
  EXPECT_EQ(b.Day, 1);
}

}  // namespace
}  // namespace zora
