/*
 * Turns CSV text into catalogue records, and record lists such as "5-7" into index sets. The
 * parser walks the text line by line, splits each line into fields, finds them through a column
 * table that a header may reorder, and checks and converts them into one record. Helpers report a
 * problem by throwing std::invalid_argument through bad(); the parser rethrows that as
 * CatalogueCsvError with the line number, while parse_record_list lets it reach its caller. No
 * state is kept between calls.
 */
#include "catalogue_csv.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <map>
#include <optional>

#include "astro/angles.h"
#include "base/csv_row.h"
#include "base/number_helpers.h"
#include "base/sexagesimal_text.h"
#include "base/windows1252.h"

namespace zora::tool {

namespace {

// The result is a view into the argument, so the argument must outlive it. A '\r' is dropped at
// the end only, which takes care of CRLF line ends.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Changes ASCII letters only and does not depend on the locale, so the bytes of multi-byte UTF-8
// characters pass through unchanged.
std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
  return out;
}

[[noreturn]] void bad(const std::string& message) { throw std::invalid_argument(message); }

// One line split at commas (see base/csv_row.h).
std::vector<std::string> split_csv_line(std::string_view line) {
  std::vector<std::string> fields;
  switch (SplitCsvRow(line, fields)) {
    case CsvRowProblem::kNone: break;
    case CsvRowProblem::kUnclosedQuote: bad("a quoted field is not closed");
    case CsvRowProblem::kTextAfterClosingQuote: bad("text after a closing quote");
  }
  return fields;
}

// The whole trimmed text must be a number that fits an int: empty text, trailing characters and
// overflow all end in bad().
int parse_int(std::string_view s, const char* what) {
  s = trim(s);
  int v = 0;
  const char* b = s.data();
  // from_chars takes a minus sign but no plus sign, so one leading '+' is stepped over here. A
  // lone "+" is left in place and fails below.
  if (s.size() > 1 && s.front() == '+' && s[1] != '-') ++b;  // "+-5" is not a number
  auto [p, ec] = std::from_chars(b, s.data() + s.size(), v);
  if (s.empty() || ec != std::errc() || p != s.data() + s.size())
    bad(std::string("bad ") + what + " '" + std::string(s) + "'");
  return v;
}

// Prefers the packed form a value already carries and packs the decimal one only when there is
// none, which avoids a needless trip through a decimal fraction.
double packed_of(const SexagesimalValue& v) {
  return v.Packed != kNoValue ? v.Packed : PackSexagesimal(v.Decimal);
}

bool is_leap(int year, bool gregorian) {
  if (!gregorian) return year % 4 == 0;
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Dates before 1582-10-15 are Julian, as in the calendar conversion of the charts.
void check_date(int year, int month, int day) {
  if (year == 0) bad("there is no year 0 (write 1 BC as -1)");
  if (year < -9999 || year > 9999) bad("year " + std::to_string(year) + " is out of range");
  if (month < 1 || month > 12) bad("month " + std::to_string(month) + " is not 1..12");
  // With no year 0, BC years shift by one: -1 becomes 0 and -5 becomes -4, both divisible by 4, so
  // -1-02-29 is accepted as a Julian leap day.
  const int y = year < 0 ? year + 1 : year;  // astronomical numbering for the leap rule
  const bool gregorian = y > 1582 || (y == 1582 && (month > 10 || (month == 10 && day >= 15)));
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const int days = month == 2 && is_leap(y, gregorian) ? 29 : kDays[month - 1];
  if (day < 1 || day > days) bad("day " + std::to_string(day) + " does not exist in that month");
  // The ten skipped days pass the month-length test above, since October has 31 days, and so need
  // a test of their own.
  if (y == 1582 && month == 10 && day > 4 && day < 15)
    bad("1582-10-05 to 1582-10-14 do not exist (calendar reform)");
}

// The length is measured after conversion, where a character takes one byte; an accented letter
// that takes two bytes in UTF-8 counts once against max.
std::string text_field(const std::string& utf8, std::size_t max, const char* what, bool required) {
  const std::optional<std::string> text = Windows1252FromUtf8(utf8);
  if (!text) bad(std::string(what) + " is not UTF-8 text that Windows-1252 can hold");
  for (char c : *text)
    if (static_cast<unsigned char>(c) < 32 || c == 0x7F)
      bad(std::string(what) + " holds a control character");
  if (required && text->empty()) bad(std::string(what) + " is empty");
  if (text->size() > max)
    bad(std::string(what) + " has " + std::to_string(text->size()) + " characters, at most " +
        std::to_string(max) + " fit");
  return *text;
}

// The values index both kColumnNames and the parser's column table, so the order must match the
// names below and the default column order. kQualifier must stay last before kColumns, because the
// header check treats the columns before it as required.
enum Column {
  kYear,
  kMonth,
  kDay,
  kTime,
  kZone,
  kLatitude,
  kLongitude,
  kName,
  kDisplayName,
  kQualifier,
  kColumns
};
constexpr const char* kColumnNames[kColumns] = {"year",     "month",     "day",  "time",         "zone",
                                                "latitude", "longitude", "name", "display_name", "qualifier"};

}  // namespace

std::vector<CatalogueRecord> parse_catalogue_csv(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // byte order mark
  std::vector<CatalogueRecord> records;
  // Maps each Column to its field position in a line. It starts as the identity, for sources
  // without a header; a header line refills it.
  int columns[kColumns];
  for (int c = 0; c < kColumns; ++c) columns[c] = c;
  bool first_content = true;
  int line_no = 0;
  std::size_t from = 0;
  // Using <= lets an empty text or the piece after a final newline through as an empty line, which
  // is skipped; from then passes the size and the loop ends.
  while (from <= text.size()) {
    std::size_t end = text.find('\n', from);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = trim(text.substr(from, end - from));
    from = end + 1;
    // Counted before blank and comment lines are skipped, so that error messages give the line
    // number an editor shows.
    ++line_no;
    if (line.empty() || line.front() == '#') continue;
    try {
      const std::vector<std::string> f = split_csv_line(line);
      // The first line is a header when any of its fields is a column name and its first field
      // is not a number (a record's first field is its year); its columns may come in any order.
      const std::string_view first_field = trim(f[0]);
      const bool numeric_first = !first_field.empty() &&
                                 first_field.find_first_not_of("+-0123456789") == std::string_view::npos;
      const bool header =
          first_content && !numeric_first && std::any_of(f.begin(), f.end(), [](const std::string& field) {
            std::string name = lower(trim(field));
            std::replace(name.begin(), name.end(), ' ', '_');
            return std::find_if(std::begin(kColumnNames), std::end(kColumnNames),
                                [&](const char* c) { return name == c; }) != std::end(kColumnNames);
          });
      if (header) {
        first_content = false;
        // -1 marks a column not yet seen, which is how both a repeated and a missing column are
        // detected. Names that match no column leave the table alone.
        for (int c = 0; c < kColumns; ++c) columns[c] = -1;
        for (std::size_t i = 0; i < f.size(); ++i) {
          std::string name = lower(trim(f[i]));
          std::replace(name.begin(), name.end(), ' ', '_');
          for (int c = 0; c < kColumns; ++c)
            if (name == kColumnNames[c]) {
              if (columns[c] >= 0) bad("column '" + name + "' appears twice");
              columns[c] = static_cast<int>(i);
            }
        }
        for (int c = 0; c < kQualifier; ++c)
          if (columns[c] < 0) bad(std::string("the header has no column '") + kColumnNames[c] + "'");
        continue;
      }
      first_content = false;
      // Fetches a field through the column table. A missing qualifier, whether absent from the
      // header or cut off by a short line, reads as empty; any other missing field is an error.
      auto field = [&](int c) -> std::string {
        const int i = columns[c];
        if (i < 0 || static_cast<std::size_t>(i) >= f.size()) {
          if (c == kQualifier) return std::string();
          bad(std::string("no ") + kColumnNames[c] + " (column " + std::to_string(i + 1) + ")");
        }
        return f[i];
      };
      const int year = parse_int(field(kYear), "year");
      const int month = parse_int(field(kMonth), "month");
      const int day = parse_int(field(kDay), "day");
      check_date(year, month, day);
      const SexagesimalValue hours = ReadClockText(field(kTime));
      const SexagesimalValue lat = ReadAngleText(field(kLatitude), true);
      const SexagesimalValue lon = ReadAngleText(field(kLongitude), false);
      // Copied into a string because trim returns a view into the temporary that field() returns.
      const std::string zone_text(trim(field(kZone)));
      if (zone_text.empty()) bad("no zone");
      SexagesimalValue zone;
      if (IsTimeZoneName(zone_text)) {
        // A named zone's offset depends on the date, the clock time and the longitude, so these
        // have to be read before the zone.
        zone.Decimal = ZoneOffsetHours(zone_text, year, month, day, hours.Decimal, lon.Decimal);
        // Offsets of the tz database are whole seconds: compose them exactly.
        const double seconds = zone.Decimal * 3600;
        // Rounding removes the noise of the division by 3600: an offset of -4:56:02 comes back as
        // very nearly -17762 seconds and is composed from exactly that. An offset that is not
        // whole seconds keeps its decimal value.
        if (std::fabs(seconds - std::nearbyint(seconds)) < 1e-6)
          zone = SexagesimalOfSeconds(static_cast<long long>(std::nearbyint(seconds)));
      } else {
        zone = ReadZoneText(zone_text, false);
      }
      CatalogueRecord r;
      // The narrowing casts lose nothing, since check_date has limited the year to -9999..9999 and
      // the month and day to the calendar.
      r.Year = static_cast<std::int16_t>(year);
      r.Month = static_cast<std::int16_t>(month);
      r.Day = static_cast<std::int16_t>(day);
      r.LocalTime = packed_of(hours);
      r.Zone = packed_of(zone);
      r.Latitude = packed_of(lat);
      r.Longitude = packed_of(lon);
      r.Name = text_field(field(kName), catalogue_layout::kNameMax, "name", true);
      r.DisplayName = text_field(field(kDisplayName), catalogue_layout::kDisplayNameMax, "display name",
                                 true);
      r.Qualifier = text_field(field(kQualifier), catalogue_layout::kQualifierMax, "qualifier", false);
      records.push_back(std::move(r));
    } catch (const std::invalid_argument& e) {
      throw CatalogueCsvError(line_no, e.what());
    }
  }
  return records;
}

// "0,2,5-7" gives {0, 2, 5, 6, 7}; the set sorts the numbers and merges duplicates. "all" with no
// records gives an empty set, but an empty list or an empty item, as after a trailing comma, is an
// error.
std::set<int> parse_record_list(std::string_view list, int record_count) {
  std::set<int> rows;
  list = trim(list);
  if (lower(list) == "all") {
    for (int i = 0; i < record_count; ++i) rows.insert(i);
    return rows;
  }
  std::size_t from = 0;
  while (true) {
    const std::size_t comma = list.find(',', from);
    const std::string_view item =
        trim(list.substr(from, comma == std::string_view::npos ? list.npos : comma - from));
    const std::size_t dash = item.find('-');
    // Without a dash, substr(0, npos) is the whole item. With one, lo is the text before the first
    // dash, so "-3" leaves it empty and is refused, and lo can't be negative.
    const int lo = parse_int(item.substr(0, dash), "record number");
    const int hi = dash == std::string_view::npos ? lo : parse_int(item.substr(dash + 1), "record number");
    if (lo > hi) bad("bad record range '" + std::string(item) + "'");
    // Testing hi is enough, because lo is at most hi by now.
    if (hi >= record_count)
      bad("there is no record " + std::to_string(hi) + " (the source has " + std::to_string(record_count) +
          " records, numbered from 0)");
    for (int i = lo; i <= hi; ++i) rows.insert(i);
    if (comma == std::string_view::npos) break;
    from = comma + 1;
  }
  return rows;
}

}  // namespace zora::tool
