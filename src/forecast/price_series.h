// Daily prices read from a CSV file, for scoring a forecast against the market.
//
// Two forms, told apart by the header's first column:
//   date,<columns...>          ISO dates (YYYY-MM-DD), strictly increasing
//   business_day,<columns...>  business-day numbers from 0, strictly increasing; the calendar
//                              date of day 0 is given (a weekday) and the days are counted as
//                              consecutive weekdays from there (holidays are not known)
// One of the other columns is read: the one named (letter case ignored), else a column named
// "close", else the only one. Extra columns are ignored; blank lines and lines starting with '#'
// are skipped; a field may be quoted with "...". Every value read must be a positive number.
// Any bad line is an error naming the line; nothing is returned then.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "base/calendar_date.h"

namespace zora {

struct TPriceSeries {
  std::vector<TDate> Dates;    // the trading days, ascending
  std::vector<double> Closes;  // the price of each
  std::string Column;          // the column read, as the header spells it
  bool BusinessTime = false;   // the dates were counted as weekdays from a start date
};

struct TPriceCsvOptions {
  std::string Column;          // empty: "close", else the only value column
  std::optional<TDate> Start;  // the date of business day 0 (business-day form only)
};

// "SOURCE:LINE: what is wrong" (line 0 when the problem is not on one line).
class PriceCsvError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Parses CSV text; `source` names it in error messages. Throws PriceCsvError.
TPriceSeries ParsePriceCsv(std::string_view text, std::string_view source, const TPriceCsvOptions& options);

// Reads and parses a file. Throws PriceCsvError (also when the file cannot be read).
TPriceSeries ReadPriceCsv(const std::string& path, const TPriceCsvOptions& options);

// Days since 1970-01-01 of a (proleptic Gregorian) date, and back.
long DayNumber(const TDate& date);
TDate DateOfDayNumber(long day_number);
// 0 Monday .. 6 Sunday.
int Weekday(const TDate& date);

// "YYYY-MM-DD".
std::string IsoDate(const TDate& date);

}  // namespace zora
