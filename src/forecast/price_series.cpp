#include "forecast/price_series.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "base/csv_row.h"

namespace zora {
namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string Trim(std::string_view s) {
  std::size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t' || s[a] == '\r')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r')) --b;
  return std::string(s.substr(a, b - a));
}

// A whole field as a finite number.
bool ParseNumber(const std::string& text, double& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  out = std::strtod(text.c_str(), &end);
  return end == text.c_str() + text.size() && std::isfinite(out);
}

bool ParseCount(const std::string& text, long& out) {
  if (text.empty() || text.size() > 9) return false;
  out = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    out = out * 10 + (c - '0');
  }
  return true;
}

// The date `n` weekdays after the weekday `start`.
TDate AddWeekdays(const TDate& start, long n) {
  const long weeks = n / 5;
  long day = DayNumber(start) + weeks * 7;
  int weekday = Weekday(start);
  for (long rest = n % 5; rest > 0; --rest) {
    ++day;
    weekday = (weekday + 1) % 7;
    if (weekday == 5) day += 2, weekday = 0;  // Saturday -> Monday
  }
  return DateOfDayNumber(day);
}

}  // namespace

long DayNumber(const TDate& date) {
  using namespace std::chrono;
  return sys_days(year(date.Year) / month(date.Month) / day(date.Day)).time_since_epoch().count();
}

TDate DateOfDayNumber(long day_number) {
  using namespace std::chrono;
  const year_month_day ymd{sys_days(days(day_number))};
  return {static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
          static_cast<int>(static_cast<unsigned>(ymd.day()))};
}

int Weekday(const TDate& date) {
  // 1970-01-01 was a Thursday (3 counting from Monday as 0).
  const long n = DayNumber(date);
  return static_cast<int>(((n % 7) + 7 + 3) % 7);
}

std::string IsoDate(const TDate& date) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.Year, date.Month, date.Day);
  return text;
}

TPriceSeries ParsePriceCsv(std::string_view text, std::string_view source, const TPriceCsvOptions& options) {
  const std::string where(source);
  auto fail = [&](long line, const std::string& message) -> PriceCsvError {
    return PriceCsvError(where + ":" + std::to_string(line) + ": " + message);
  };

  TPriceSeries series;
  std::vector<std::string> fields;
  bool have_header = false;
  std::size_t value_column = 0;
  long line_number = 0;
  long previous_key = -1;
  long previous_day = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t eol = text.find('\n', pos);
    if (eol == std::string_view::npos) eol = text.size();
    const std::string_view raw = text.substr(pos, eol - pos);
    pos = eol + 1;
    ++line_number;
    const std::string line = Trim(raw);
    if (line.empty() || line[0] == '#') continue;
    switch (SplitCsvRow(line, fields)) {
      case CsvRowProblem::kNone: break;
      case CsvRowProblem::kUnclosedQuote: throw fail(line_number, "unterminated quote");
      case CsvRowProblem::kTextAfterClosingQuote: throw fail(line_number, "text after a closing quote");
    }

    if (!have_header) {
      have_header = true;
      const std::string first = Lower(fields[0]);
      if (first == "business_day") {
        series.BusinessTime = true;
        if (!options.Start)
          throw fail(line_number, "business-day prices need the date of business day 0 (--start DATE)");
        if (Weekday(*options.Start) >= 5)
          throw fail(line_number, "business day 0 must fall on a weekday, not " + IsoDate(*options.Start));
      } else if (first != "date") {
        throw fail(line_number,
                   "the header's first column must be 'date' or 'business_day', not '" + fields[0] + "'");
      }
      if (fields.size() < 2) throw fail(line_number, "the header names no price column");
      std::vector<std::size_t> candidates;
      const std::string wanted = Lower(options.Column);
      for (std::size_t k = 1; k < fields.size(); ++k) {
        const std::string name = Lower(fields[k]);
        if (!wanted.empty() ? name == wanted : name == "close") candidates.push_back(k);
      }
      if (candidates.empty() && wanted.empty() && fields.size() == 2) candidates.push_back(1);
      if (candidates.size() != 1) {
        std::string names;
        for (std::size_t k = 1; k < fields.size(); ++k) names += (k > 1 ? ", " : "") + fields[k];
        if (candidates.size() > 1)
          throw fail(line_number, "the column '" + options.Column + "' appears twice");
        if (!wanted.empty())
          throw fail(line_number, "no column '" + options.Column + "' (columns: " + names + ")");
        throw fail(line_number, "several price columns (" + names + "): name one with --column");
      }
      value_column = candidates[0];
      series.Column = fields[value_column];
      continue;
    }

    if (fields.size() <= value_column)
      throw fail(line_number, "has " + std::to_string(fields.size()) + " fields; the column '" +
                                  series.Column + "' is field " + std::to_string(value_column + 1));
    TDate date;
    long key = 0;
    if (series.BusinessTime) {
      if (!ParseCount(fields[0], key))
        throw fail(line_number, "'" + fields[0] + "' is not a business-day number");
      if (key <= previous_key)
        throw fail(line_number,
                   "business day " + fields[0] + " does not come after day " + std::to_string(previous_key));
      date = AddWeekdays(*options.Start, key);
      previous_key = key;
    } else {
      const auto parsed = ParseIsoDate(fields[0]);
      if (!parsed) throw fail(line_number, "'" + fields[0] + "' is not a date YYYY-MM-DD");
      date = *parsed;
      const long day = DayNumber(date);
      if (!series.Dates.empty() && day <= previous_day)
        throw fail(line_number, IsoDate(date) + " does not come after " + IsoDate(series.Dates.back()));
      previous_day = day;
    }
    double value = 0;
    if (!ParseNumber(fields[value_column], value))
      throw fail(line_number,
                 "'" + fields[value_column] + "' in column '" + series.Column + "' is not a number");
    if (value <= 0) throw fail(line_number, "the price " + fields[value_column] + " is not positive");
    series.Dates.push_back(date);
    series.Closes.push_back(value);
  }
  if (!have_header) throw fail(0, "no header line (date,... or business_day,...)");
  if (series.Closes.empty()) throw fail(0, "no prices after the header");
  return series;
}

TPriceSeries ReadPriceCsv(const std::string& path, const TPriceCsvOptions& options) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw PriceCsvError(path + ":0: cannot open the file");
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) throw PriceCsvError(path + ":0: cannot read the file");
  return ParsePriceCsv(text.str(), path, options);
}

}  // namespace zora
