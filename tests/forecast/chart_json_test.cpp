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

// The place and the zone as typed, into the block's packed fields; a zone name at the block's date.
TEST(ReadChartPlace, EveryFormIntoThePackedFields) {
  struct Case {
    const char *zone, *lat, *lon;
    bool packed;
    double zone_packed, lat_packed, lon_packed;
  } cases[] = {
      {"2", "52:31", "13:24", false, 2, 52.31, 13.24},
      {"+2:00", "52N31", "13E24", false, 2, 52.31, 13.24},
      {"Europe/Berlin", "52.516667", "13.4", false, 2, 52.31, 13.24},  // summer time on 1990-06-15
      {"2", "52.31", "13.24", true, 2, 52.31, 13.24},
      {"-5.5", "40:42:51", "74W00'22", false, -5.3, 40.4251, -74.0022},
      {"America/New_York", "40N43", "74W00", false, -4, 40.43, -74.0},
  };
  for (const Case& c : cases) {
    TBirthBlock b{};
    ASSERT_TRUE(ParseChartDate("1990-06-15", b));
    ASSERT_TRUE(ParseChartClock("14:30", b.LocalTime));
    ReadChartPlace(c.zone, c.lat, c.lon, c.packed, b);
    EXPECT_NEAR(b.Zone, c.zone_packed, 1e-9) << c.zone;
    EXPECT_NEAR(b.Latitude, c.lat_packed, 1e-9) << c.lat;
    EXPECT_NEAR(b.Longitude, c.lon_packed, 1e-9) << c.lon;
  }
  struct Bad {
    const char *zone, *lat, *lon;
    bool packed;
    const char* input;
  } bad[] = {
      {"2", "40.7143", "0", true, "lat"}, {"2", "40:71:43", "0", false, "lat"},
      {"2", "0", "181", false, "lon"},    {"2", "0", "13N24", false, "lon"},
      {"5.30", "0", "0", false, "zone"},  {"Nowhere/City", "0", "0", false, "zone"},
      {"16", "0", "0", false, "zone"},    {"", "0", "0", false, "zone"},
  };
  for (const Bad& c : bad) {
    TBirthBlock b{};
    try {
      ReadChartPlace(c.zone, c.lat, c.lon, c.packed, b);
      ADD_FAILURE() << c.zone << " " << c.lat << " " << c.lon << " was read";
    } catch (const ChartInputError& e) {
      EXPECT_EQ(e.input(), c.input) << e.what();
      EXPECT_FALSE(std::string(e.what()).empty());
    }
  }
}

}  // namespace
}  // namespace zora
