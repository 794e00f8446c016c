#include "catalogue_csv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace zora::tool {
namespace {

TEST(CatalogueCsvFields, TimesZonesAndAngles) {
  EXPECT_DOUBLE_EQ(parse_clock_hours("18:02"), 18 + 2 / 60.0);
  EXPECT_DOUBLE_EQ(parse_clock_hours("18:15:05"), 18 + 15 / 60.0 + 5 / 3600.0);
  EXPECT_DOUBLE_EQ(parse_zone_hours("-5:00"), -5);
  EXPECT_DOUBLE_EQ(parse_zone_hours("+5:30"), 5.5);
  EXPECT_DOUBLE_EQ(parse_zone_hours("0"), 0);
  EXPECT_DOUBLE_EQ(parse_angle_degrees("40:42:23N", true), 40 + 42 / 60.0 + 23 / 3600.0);
  EXPECT_DOUBLE_EQ(parse_angle_degrees("74:00:34 W", false), -(74 + 34 / 3600.0));
  EXPECT_DOUBLE_EQ(parse_angle_degrees("-33.8688", true), -33.8688);
  EXPECT_DOUBLE_EQ(parse_angle_degrees("151.2093e", false), 151.2093);
  for (const char* bad : {"24:00", "9", "9:60", "9:5", "x", "", "9:00:60", "-1:00"})
    EXPECT_THROW(parse_clock_hours(bad), std::invalid_argument) << bad;
  for (const char* bad : {"5.5", "+16:00", "5:75", "+"})
    EXPECT_THROW(parse_zone_hours(bad), std::invalid_argument) << bad;
  EXPECT_THROW(parse_angle_degrees("40N", false), std::invalid_argument);  // wrong axis
  EXPECT_THROW(parse_angle_degrees("-40N", true), std::invalid_argument);  // sign and letter
  EXPECT_THROW(parse_angle_degrees("91", true), std::invalid_argument);
  EXPECT_THROW(parse_angle_degrees("180:00:01", false), std::invalid_argument);
  EXPECT_THROW(parse_angle_degrees("1e2", false), std::invalid_argument);
}

TEST(CatalogueCsvZones, OffsetInForceAtThePlaceAndDate) {
  struct Case {
    const char* zone;
    int year, month, day;
    double hours, lon, offset;
  } cases[] = {
      {"America/New_York", 1896, 5, 26, 10, -74, -5},
      {"America/New_York", 1957, 7, 1, 10, -74, -4},  // daylight saving time
      {"America/New_York", 1974, 3, 1, 10, -74, -4},  // the year-round DST of 1974
      {"America/New_York", 1974, 12, 31, 10, -74, -5},
      {"Asia/Tokyo", 1950, 9, 7, 9, 139.78, 10},       // Japan's DST of 1948-1951
      {"Asia/Shanghai", 1991, 7, 15, 9.5, 121.49, 9},  // China's DST of 1986-1991
      {"America/Sao_Paulo", 1968, 1, 2, 10, -46.63, -2},
      {"Europe/London", 1984, 1, 3, 9.5, -0.1, 0},
      {"UTC", 2009, 1, 3, 18.25, 0, 0},
      // Before standard time: local mean time of the place's own longitude.
      {"America/New_York", 1792, 5, 17, 12, -74.0094, -74.0094 / 15},
      {"America/Chicago", 1848, 4, 3, 10, -87.6322, -87.6322 / 15},
      {"Asia/Tokyo", 1878, 6, 1, 9, 139.7786, 139.7786 / 15},
      {"LMT", 2000, 1, 1, 12, 15, 1},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(zone_offset_hours(c.zone, c.year, c.month, c.day, c.hours, c.lon), c.offset, 1e-9)
        << c.zone << " " << c.year;
  // Clocks put forward and put back, and a name that is not a zone.
  EXPECT_THROW(zone_offset_hours("America/New_York", 2020, 3, 8, 2.5, -74), std::invalid_argument);
  EXPECT_THROW(zone_offset_hours("America/New_York", 2020, 11, 1, 1.5, -74), std::invalid_argument);
  EXPECT_THROW(zone_offset_hours("Mars/Olympus_Mons", 2020, 1, 1, 12, 0), std::invalid_argument);
}

TEST(CatalogueCsv, ReadsRecordsInLineOrder) {
  const std::string csv =
      "\xEF\xBB\xBF# source\n"
      "year,month,day,time,zone,latitude,longitude,name,display_name,qualifier,notes\r\n"
      "1913,12,23,18:02,America/New_York,38:53:52N,77:02:11W,Federal Reserve Act,"
      "\"Federal Reserve Act, signed\",,time recorded\r\n"
      "\n"
      "1999,1,1,00:00,+1:00,50.1109,8.6821,Euro,\"S\xC3\xA3o \"\"x\"\"\",EUR\n";
  const std::vector<CatalogueRecord> r = parse_catalogue_csv(csv);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].Year, 1913);
  EXPECT_EQ(r[0].Month, 12);
  EXPECT_EQ(r[0].Day, 23);
  EXPECT_DOUBLE_EQ(r[0].LocalTime, 18.02);
  EXPECT_DOUBLE_EQ(r[0].Zone, -5.0);
  EXPECT_DOUBLE_EQ(r[0].Latitude, 38.5352);
  EXPECT_DOUBLE_EQ(r[0].Longitude, -77.0211);
  EXPECT_EQ(r[0].Name, "Federal Reserve Act");
  EXPECT_EQ(r[0].DisplayName, "Federal Reserve Act, signed");
  EXPECT_EQ(r[0].Qualifier, "");
  EXPECT_DOUBLE_EQ(r[1].Zone, 1.0);
  EXPECT_DOUBLE_EQ(r[1].Latitude, 50.0639);     // 50.1109 degrees = 50 deg 06' 39"
  EXPECT_EQ(r[1].DisplayName, "S\xE3o \"x\"");  // Windows-1252
  EXPECT_EQ(r[1].Qualifier, "EUR");

  // Without a header the columns come in the fixed order and the qualifier may be left out.
  const auto plain =
      parse_catalogue_csv("2000,4,3,10:00,Australia/Sydney,33:51:49S,151:12:36E,ASX 200,S&P/ASX 200\n");
  ASSERT_EQ(plain.size(), 1u);
  EXPECT_DOUBLE_EQ(plain[0].Zone, 10.0);
  EXPECT_DOUBLE_EQ(plain[0].Latitude, -33.5149);
}

TEST(CatalogueCsv, BadLinesNameTheirLineNumber) {
  const std::string head = "year,month,day,time,zone,latitude,longitude,name,display_name\n# comment\n";
  const std::string good = "2000,1,1,12:00,0,0,0,n,d\n";
  struct Case {
    std::string line;
    const char* says;
  } cases[] = {
      {"2000,13,1,12:00,0,0,0,n,d", "month"},
      {"2001,2,29,12:00,0,0,0,n,d", "day"},
      {"1582,10,10,12:00,0,0,0,n,d", "1582"},
      {"0,1,1,12:00,0,0,0,n,d", "year 0"},
      {"+-5,1,1,12:00,0,0,0,n,d", "bad year"},
      {"2000,1,1,12:00,0,0,0,n", "display_name"},
      {"2000,1,1,12:00,0,0,0,n,", "display name is empty"},
      {"2000,1,1,12:00,0,0,0," + std::string(79, 'n') + ",d", "at most 78"},
      {"2000,1,1,12:00,0,0,0,n,\xE6\x9D\xB1", "Windows-1252"},
      {"2020,3,8,02:30,America/New_York,40N,74W,n,d", "does not exist"},
      {"2020,11,1,01:30,America/New_York,40N,74W,n,d", "ambiguous"},
      {"2000,1,1,12:00,Nowhere/City,0,0,n,d", "unknown time zone"},
      {"2000,1,1,12:00,0,0,0,n,\"d", "quoted"},
  };
  for (const Case& c : cases) {
    try {
      // NOLINTNEXTLINE(performance-inefficient-string-concatenation): test input
      parse_catalogue_csv(head + good + c.line + "\n" + good);
      ADD_FAILURE() << c.line << " was accepted";
    } catch (const CatalogueCsvError& e) {
      EXPECT_EQ(e.line(), 4) << c.line;
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
  EXPECT_TRUE(parse_catalogue_csv("").empty());
  EXPECT_THROW(parse_catalogue_csv("year,month,day\n"), CatalogueCsvError);  // header lacks columns
}

TEST(CatalogueCsv, RecordLists) {
  EXPECT_EQ(parse_record_list("0,2,5-7", 8), (std::set<int>{0, 2, 5, 6, 7}));
  EXPECT_EQ(parse_record_list("all", 3), (std::set<int>{0, 1, 2}));
  EXPECT_EQ(parse_record_list("all", 0), std::set<int>{});
  for (const char* bad : {"8", "3-1", "x", "1,", "-1"})
    EXPECT_THROW(parse_record_list(bad, 8), std::invalid_argument) << bad;
}

}  // namespace
}  // namespace zora::tool
