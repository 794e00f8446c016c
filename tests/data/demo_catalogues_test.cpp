// The shipped demo catalogues as the page reads them: every record's moment in universal time.
// The expected moments are worked out by hand from the zone in force at the place and date, so
// a wrong zone (daylight saving time, local mean time, a sign) in a source or in the builder
// shows up here.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "astro/angles.h"
#include "astro/chart_record.h"
#include "astro/time_scales.h"
#include "catalogue/catalogue_reader.h"
#include "forecast/forecast_run.h"

namespace zora {
namespace {

struct Moment {
  int year, month, day, hour, minute, second;  // universal time
};

// Universal century time of each record of a catalogue, by display name.
std::map<std::string, double> moments_of(const std::string& file) {
  TBDFileLoader loader;
  EXPECT_TRUE(loader.Open(file)) << file;
  std::map<std::string, double> out;
  const int n = loader.is_open() ? loader.Count() : 0;
  for (int i = 0; i < n; ++i) {
    CatalogueBuffer b;
    EXPECT_EQ(loader.Read(b), 0);
    // The birth block the page's Calculate makes of the record.
    const std::string name = DecodeCatalogueRecord(b).DisplayName;
    EXPECT_FALSE(out.count(name)) << name;
    out[name] = BirthToTime(RecordToBirthBlock(b));
  }
  return out;
}

void expect_moments(const std::string& file, const std::map<std::string, Moment>& expected) {
  const std::map<std::string, double> got = moments_of(file);
  EXPECT_EQ(got.size(), expected.size()) << file;
  for (const auto& [name, m] : expected) {
    const auto it = got.find(name);
    if (it == got.end()) {
      ADD_FAILURE() << name << " is not in " << file;
      continue;
    }
    const double t = CalendarToTime(m.year, m.month, m.day, m.hour + m.minute / 60.0 + m.second / 3600.0);
    EXPECT_NEAR((it->second - t) / kOneSecond, 0.0, 1.0) << name;
  }
}

TEST(DemoCatalogues, MainIndicatorsInUniversalTime) {
  expect_moments(std::string(ZORA_BINARY_DIR) + "/data/First_Trade.MIL",
                 {
                     // Local mean time: 74 deg 00' 34" W is 4 h 56 min 02 s behind Greenwich.
                     {"New York Stock Exchange (Buttonwood Agreement)", {1792, 5, 17, 16, 56, 2}},
                     {"Chicago Board of Trade", {1848, 4, 3, 15, 50, 32}},      // 87 deg 37' 56" W
                     {"Tokyo Stock Exchange", {1878, 5, 31, 23, 40, 53}},       // 139 deg 46' 43" E
                     {"Federal Reserve Act signed", {1913, 12, 23, 23, 2, 0}},  // EST
                     {"COMEX gold futures", {1974, 12, 31, 14, 30, 0}},         // EST
                     {"NYMEX crude oil futures", {1983, 3, 30, 14, 30, 0}},     // EST
                     {"CBOT Treasury bond futures", {1977, 8, 22, 13, 0, 0}},   // CDT
                     {"CME S&P 500 futures", {1982, 4, 21, 15, 0, 0}},          // CST
                     {"Euro introduced", {1998, 12, 31, 23, 0, 0}},             // CET
                     {"Bitcoin genesis block", {2009, 1, 3, 18, 15, 5}},
                     {"Ethereum genesis block", {2015, 7, 30, 15, 26, 13}},
                     {"Microsoft", {1986, 3, 13, 14, 30, 0}},  // EST
                 });
}

TEST(DemoCatalogues, StockIndicesInUniversalTime) {
  expect_moments(std::string(ZORA_BINARY_DIR) + "/data/Stock_Index.MIL",
                 {
                     {"Dow Jones Industrial Average", {1896, 5, 26, 15, 0, 0}},  // EST
                     {"S&P 500", {1957, 3, 4, 15, 0, 0}},                        // EST
                     {"NASDAQ Composite", {1971, 2, 8, 15, 0, 0}},               // EST
                     {"FTSE 100", {1984, 1, 3, 9, 30, 0}},                       // GMT
                     {"DAX", {1988, 7, 1, 8, 30, 0}},                            // CEST
                     {"CAC 40", {1988, 6, 15, 8, 0, 0}},                         // CEST
                     {"Nikkei 225", {1950, 9, 6, 23, 0, 0}},                     // Japan summer time
                     {"Hang Seng", {1969, 11, 24, 2, 0, 0}},                     // HKT
                     {"EURO STOXX 50", {1998, 2, 26, 8, 0, 0}},                  // CET
                     {"SMI", {1988, 6, 30, 8, 0, 0}},                            // CEST
                     {"S&P/ASX 200", {2000, 4, 3, 0, 0, 0}},                     // AEST
                     {"KOSPI", {1983, 1, 4, 0, 30, 0}},                          // KST
                     {"IBEX 35", {1992, 1, 14, 9, 0, 0}},                        // CET
                     {"AEX", {1983, 1, 3, 9, 0, 0}},                             // CET
                     {"SSE Composite", {1991, 7, 15, 0, 30, 0}},                 // China summer time
                     {"Ibovespa", {1968, 1, 2, 12, 0, 0}},                       // Brasilia summer time
                 });
}

}  // namespace
}  // namespace zora
