#include "catalogue_csv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace zora::tool {
namespace {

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

// A header names its columns in any order, whichever comes first.
TEST(CatalogueCsv, HeaderColumnsInAnyOrder) {
  const auto r = parse_catalogue_csv(
      "Display Name,name,latitude,longitude,zone,time,day,month,year\n"
      "Tokyo open,TSE,35N41,139E46,Asia/Tokyo,09:00,16,5,1949\n");
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].Year, 1949);
  EXPECT_EQ(r[0].Month, 5);
  EXPECT_EQ(r[0].Day, 16);
  EXPECT_EQ(r[0].DisplayName, "Tokyo open");
  EXPECT_EQ(r[0].Name, "TSE");
  EXPECT_DOUBLE_EQ(r[0].Latitude, 35.41);
  EXPECT_DOUBLE_EQ(r[0].Longitude, 139.46);
  EXPECT_DOUBLE_EQ(r[0].Zone, 10.0);  // Japan's daylight saving time of 1949
  EXPECT_THROW(parse_catalogue_csv("name,year\nx,2000\n"), CatalogueCsvError);  // columns missing
  // A first record whose names happen to be column names is still a record.
  const auto named = parse_catalogue_csv("2000,1,1,12:00,0,0,0,name,time\n");
  ASSERT_EQ(named.size(), 1u);
  EXPECT_EQ(named[0].DisplayName, "time");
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
