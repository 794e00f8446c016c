#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "forecast/price_series.h"

namespace zora::testing {
namespace {

TPriceCsvOptions Options(const std::string& column, std::optional<TDate> start = std::nullopt) {
  TPriceCsvOptions o;
  o.Column = column;
  o.Start = start;
  return o;
}

TPriceSeries Parse(const std::string& text, const TPriceCsvOptions& options = {}) {
  return ParsePriceCsv(text, "p.csv", options);
}

TEST(PriceSeries, DatedFormPicksCloseOrTheNamedOrTheOnlyColumn) {
  const std::string text =
      "# a comment\n"
      "date,Open,Close,Volume\r\n"
      "2001-03-01,10,11.5,100\r\n"
      "\n"
      "2001-03-02,11,\"12\",200\n"
      "2001-03-05,12,12.25,300";  // no final line end
  const TPriceSeries close = Parse(text);
  EXPECT_EQ(close.Column, "Close");
  EXPECT_FALSE(close.BusinessTime);
  ASSERT_EQ(close.Dates.size(), 3u);
  EXPECT_EQ(close.Dates[2], (TDate{2001, 3, 5}));
  EXPECT_EQ(close.Closes, (std::vector<double>{11.5, 12, 12.25}));

  const TPriceSeries open = Parse(text, Options("open"));
  EXPECT_EQ(open.Column, "Open");
  EXPECT_EQ(open.Closes, (std::vector<double>{10, 11, 12}));

  const TPriceSeries only = Parse("Date,DAX\n2001-03-01,1600.5\n");
  EXPECT_EQ(only.Column, "DAX");
  EXPECT_EQ(only.Closes, (std::vector<double>{1600.5}));
}

TEST(PriceSeries, BusinessDaysAreConsecutiveWeekdaysFromTheStart) {
  // 1991-07-01 was a Monday: day 4 is Friday the 5th, day 5 the next Monday, day 10 two weeks on.
  const TPriceSeries s = Parse("business_day,DAX,SMI\n0,1,9\n4,2,9\n5,3,9\n10,4,9\n",
                               Options("DAX", TDate{1991, 7, 1}));
  EXPECT_TRUE(s.BusinessTime);
  EXPECT_EQ(s.Dates, (std::vector<TDate>{{1991, 7, 1}, {1991, 7, 5}, {1991, 7, 8}, {1991, 7, 15}}));
  EXPECT_EQ(s.Closes, (std::vector<double>{1, 2, 3, 4}));
  // From a Wednesday: day 3 is the Monday after.
  const TPriceSeries w = Parse("business_day,x\n0,1\n3,2\n", Options("", TDate{1991, 7, 3}));
  EXPECT_EQ(w.Dates.back(), (TDate{1991, 7, 8}));
}

TEST(PriceSeries, BadInputNamesTheLine) {
  struct Case {
    std::string text;
    TPriceCsvOptions options;
    std::string message;  // the start of the error after "p.csv:"
  };
  const TDate monday{1991, 7, 1};
  const Case cases[] = {
      {"", {}, "0: no header"},
      {"date,Close\n", {}, "0: no prices"},
      {"day,Close\n2001-01-01,1\n", {}, "1: the header's first column"},
      {"date\n2001-01-01\n", {}, "1: the header names no price column"},
      {"date,Open,High\n2001-01-01,1,2\n", {}, "1: several price columns (Open, High)"},
      {"date,Close\n2001-01-01,1\n", Options("Open"), "1: no column 'Open' (columns: Close)"},
      {"date,Close\n2001-01-01,1\n2001-02-30,2\n", {}, "3: '2001-02-30' is not a date"},
      {"date,Close\n2001-01-02,1\n2001-01-02,2\n", {}, "3: 2001-01-02 does not come after 2001-01-02"},
      {"date,Close\n2001-01-02,1\n2001-01-01,2\n", {}, "3: 2001-01-01 does not come after"},
      {"date,Close\n2001-01-02,NA\n", {}, "2: 'NA' in column 'Close' is not a number"},
      {"date,Close\n2001-01-02,\n", {}, "2: '' in column 'Close' is not a number"},
      {"date,Close\n2001-01-02,0\n", {}, "2: the price 0 is not positive"},
      {"date,Close\n2001-01-02,1e999\n", {}, "2: '1e999'"},
      {"date,Open,Close\n2001-01-02,1\n", {}, "2: has 2 fields"},
      {"date,Close\n\"2001-01-02,1\n", {}, "2: unterminated quote"},
      {"date,Close\n\"2001-01-02\"x,1\n", {}, "2: text after a closing quote"},
      {"business_day,x\n0,1\n", {}, "1: business-day prices need the date of business day 0"},
      {"business_day,x\n0,1\n", Options("", TDate{1991, 7, 6}), "1: business day 0 must fall on a weekday"},
      {"business_day,x\n0,1\n-1,2\n", Options("", monday), "3: '-1' is not a business-day number"},
      {"business_day,x\n3,1\n2,2\n", Options("", monday), "3: business day 2 does not come after day 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      Parse(c.text, c.options);
      ADD_FAILURE() << "no error";
    } catch (const PriceCsvError& e) {
      EXPECT_EQ(std::string(e.what()).rfind("p.csv:" + c.message, 0), 0u) << e.what();
    }
  }
}

TEST(PriceSeries, MissingFileIsAnError) {
  EXPECT_THROW(ReadPriceCsv("/nonexistent/prices.csv", {}), PriceCsvError);
}

TEST(PriceSeries, ShippedDemoFilesRead) {
  const std::string dir = std::string(ZORA_SOURCE_DIR) + "/data/prices/";
  const TPriceSeries msft = ReadPriceCsv(dir + "MSFT.csv", {});
  EXPECT_EQ(msft.Closes.size(), 249u);
  EXPECT_EQ(msft.Dates.front(), (TDate{2000, 9, 27}));
  EXPECT_EQ(msft.Dates.back(), (TDate{2001, 9, 27}));
  const TPriceSeries dax = ReadPriceCsv(dir + "EuStockMarkets.csv", Options("DAX", TDate{1991, 7, 1}));
  EXPECT_EQ(dax.Closes.size(), 1860u);
  EXPECT_EQ(dax.Closes.front(), 1628.75);
}

TEST(PriceSeries, DayNumbersAndWeekdays) {
  EXPECT_EQ(DayNumber({1970, 1, 1}), 0);
  EXPECT_EQ(DateOfDayNumber(DayNumber({2000, 2, 29}) + 1), (TDate{2000, 3, 1}));
  EXPECT_EQ(Weekday({1970, 1, 1}), 3);    // Thursday
  EXPECT_EQ(Weekday({1986, 3, 13}), 3);   // Thursday
  EXPECT_EQ(Weekday({1969, 12, 28}), 6);  // Sunday, before the epoch
  EXPECT_EQ(IsoDate({987, 6, 5}), "0987-06-05");
}

}  // namespace
}  // namespace zora::testing
